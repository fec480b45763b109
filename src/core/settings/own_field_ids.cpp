/*
 * Generates random own-field ids, drawing again until one is not already taken.
 */
#include "own_field_ids.h"

namespace core::settings {

QString newOwnFieldId(const QSet<QString>& taken, QRandomGenerator& random)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Subtracting one drops the terminating null, leaving 36 characters for bounded.
    static constexpr int kSize = sizeof(kAlphabet) - 1;
    for (;;) {
        QString id = QStringLiteral("f_");
        for (int i = 0; i < 8; ++i)
            id += QLatin1Char(kAlphabet[random.bounded(kSize)]);
        if (!taken.contains(id))
            return id;
    }
}

} // namespace core::settings
