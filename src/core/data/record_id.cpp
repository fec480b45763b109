/*
 * Generates time-ordered UUID text. Process-wide state guarded by a mutex holds the last
 * millisecond used and a counter within it, so successive ids never sort backwards.
 */
#include "record_id.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <array>
#include <mutex>

namespace core::data {

namespace {

std::mutex g_mutex;
quint64 g_lastMillis = 0;
quint32 g_counter = 0;

} // namespace

QString newRecordId()
{
    quint64 millis = quint64(QDateTime::currentMSecsSinceEpoch());
    quint32 counter;
    {
        std::lock_guard guard(g_mutex);
        // When the clock has not advanced or has stepped back, the last millisecond is reused and
        // the counter bumped. Example: last 1000 with counter 0xFFF gives millis 1001 and counter
        // 0.
        if (millis <= g_lastMillis) {
            millis = g_lastMillis;
            if (++g_counter > 0xFFF) {
                ++millis; // the counter ran out within this millisecond: borrow the next one
                g_counter = 0;
            }
        } else {
            g_counter = 0;
        }
        g_lastMillis = millis;
        counter = g_counter;
    }
    const quint64 random = QRandomGenerator::global()->generate64();
    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 6; ++i)
        bytes[std::size_t(i)] = static_cast<unsigned char>(millis >> (40 - 8 * i));
    // The top nibble 7 marks version 7. The counter's high 4 bits follow, and its low 8 bits fill
    // byte 7.
    bytes[6] = static_cast<unsigned char>(0x70 | ((counter >> 8) & 0x0F));
    bytes[7] = static_cast<unsigned char>(counter & 0xFF);
    for (int i = 0; i < 8; ++i)
        bytes[std::size_t(8 + i)] = static_cast<unsigned char>(random >> (56 - 8 * i));
    // Sets the top two bits of byte 8 to binary 10, the standard UUID variant, which leaves 62
    // random bits.
    bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F));

    static constexpr char kHex[] = "0123456789abcdef";
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    int at = 0;
    // Hyphens go before bytes 4, 6, 8 and 10, which gives the 36-character 8-4-4-4-12 grouping.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = QLatin1Char('-');
        out[at++] = QLatin1Char(kHex[bytes[i] >> 4]);
        out[at++] = QLatin1Char(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace core::data
