#pragma once

#include <QHash>
#include <QString>

namespace core::i18n {

using Values = QHash<QString, QString>;

// The text for a catalog key "namespace:dotted.path" (a key without a namespace is looked up in
// `common`), with every {{name}} filled from `values`. A missing key yields the key itself.
QString text(const QString& key, const Values& values = {});

// Fills {{name}} placeholders; unknown names are left as they stand.
QString interpolate(QString text, const Values& values);

} // namespace core::i18n
