#pragma once

#include "backup_target.h"

namespace core::safety {

// Backups as files in a folder on this computer (or a mounted drive). Names are taken as plain file
// names: one with a path separator or "." / ".." is refused. A file is written under a temporary name
// and put in place only when complete; with Existing::Refuse it is put in place by a rename that never
// replaces, so two writers of one name cannot overwrite each other.
class FolderBackupTarget : public BackupTarget
{
public:
    explicit FolderBackupTarget(QString folder) : m_folder(std::move(folder)) {}

    Result<QString> write(const QString& name, QIODevice& content,
                          Existing existing = Existing::Replace) override;
    Result<QStringList> list() override;
    Status remove(const QString& name) override;

private:
    Result<QString> pathOf(const QString& name) const;

    QString m_folder;
};

} // namespace core::safety
