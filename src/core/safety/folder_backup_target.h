#pragma once

#include "backup_target.h"

namespace core::safety {

// Backups as files in a folder on this computer (or a mounted drive). Names are taken as plain file
// names: one with a path separator or "." / ".." is refused.
class FolderBackupTarget : public BackupTarget
{
public:
    explicit FolderBackupTarget(QString folder) : m_folder(std::move(folder)) {}

    Result<QString> write(const QString& name, QIODevice& content) override;
    Result<QStringList> list() override;
    Status remove(const QString& name) override;

private:
    Result<QString> pathOf(const QString& name) const;

    QString m_folder;
};

} // namespace core::safety
