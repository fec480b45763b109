#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace core::i18n {

// A currency the company can choose, with the symbol screens show beside amounts.
struct Currency
{
    QString code;   // "PKR"
    QString symbol; // "Rs"
    QString name;   // "Pakistani Rupee", in English
};

// The 39 currencies offered for the company, in picker order (US Dollar first).
const QList<Currency>& currencies();

// The symbol of `code` from currencies() (matched ignoring case); "$" for any other code.
QString currencySymbol(QStringView code);

} // namespace core::i18n
