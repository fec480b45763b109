#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <cstdint>
#include <vector>

namespace host {

// Values for a statement's anonymous placeholders, in order, held compactly: texts are UTF-8 in one
// shared buffer, so a batch of thousands of values costs a few allocations instead of one per value,
// and texts reach the engine without passing through UTF-16. Meant for bulk writes; everything else
// binds a QJsonArray.
class BoundValues
{
public:
    enum class Kind : std::uint8_t { Null, Number, Text };
    struct Entry
    {
        Kind kind = Kind::Null;
        double number = 0;
        qsizetype offset = 0; // into texts(), for Text
        qsizetype length = 0;
    };

    void addNull() { m_entries.push_back({}); }
    void addNumber(double value) { m_entries.push_back({Kind::Number, value, 0, 0}); }
    void addText(QByteArrayView utf8)
    {
        m_entries.push_back({Kind::Text, 0, m_texts.size(), utf8.size()});
        m_texts.append(utf8);
    }

    // Empties the list, keeping its memory for the next batch.
    void clear()
    {
        m_entries.clear();
        m_texts.resize(0);
    }

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry& at(qsizetype i) const { return m_entries[std::size_t(i)]; }
    QByteArrayView text(const Entry& entry) const
    {
        return QByteArrayView(m_texts.constData() + entry.offset, entry.length);
    }

    // The same values as JSON (numbers, strings and nulls) for the general binding path.
    QJsonArray toJson() const;

private:
    std::vector<Entry> m_entries;
    QByteArray m_texts;
};

} // namespace host
