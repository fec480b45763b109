/*
 * Classifies every parameter of a prepared statement for binding: numbered placeholders map to a
 * zero-based value index, nameless ones to their order among the anonymous ones, and any other
 * name stops with an error. When a statement mixes "?" and "?N", the nameless indexes SQLite
 * reports include gaps left by the numbering. anonymousIndexes() therefore rescans the statement
 * text, skipping quoted text and comments, to find which indexes a real "?" took. planParameters()
 * prefers that scan and falls back to every nameless index when the scan disagrees with SQLite.
 */
#include "sql_parameters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace host {

namespace {

bool isIdentifierByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

bool allDigits(const char* text)
{
    // An empty string is not a number.
    if (*text == 0)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// Skips a quoted literal or identifier that starts at text[i]; returns the index after its end.
std::size_t skipQuoted(const char* text, std::size_t n, std::size_t i, char close)
{
    for (++i; i < n; ++i) {
        if (text[i] == close) {
            // Brackets close at the first ']'. A quote doubled inside a literal, as in 'it''s',
            // does not end it.
            if (close != ']' && i + 1 < n && text[i + 1] == close) {
                ++i; // doubled quote stands for itself
                continue;
            }
            return i + 1;
        }
    }
    // An unterminated quote runs to the end of the text.
    return n;
}

// The parameter indexes held by anonymous "?" in a statement that also uses "?N". SQLite gives each "?"
// the number after the largest one assigned so far, so numbered placeholders leave gaps that only the
// order of appearance in the text can tell apart from real anonymous ones.
std::vector<int> anonymousIndexes(sqlite3_stmt* statement)
{
    std::vector<int> found;
    const char* text = sqlite3_sql(statement);
    if (!text)
        return found;
    const std::size_t n = std::strlen(text);
    int largest = 0;
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '`') {
            i = skipQuoted(text, n, i, c);
        } else if (c == '[') {
            i = skipQuoted(text, n, i, ']');
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const char* end = std::strstr(text + i + 2, "*/");
            i = end ? std::size_t(end - text) + 2 : n;
        } else if (c == '?') {
            std::size_t j = i + 1;
            int number = 0;
            while (j < n && text[j] >= '0' && text[j] <= '9')
                number = number * 10 + (text[j++] - '0');
            if (j > i + 1) {
                // "?N" does not take the next anonymous number; it only raises the base that the
                // next "?" counts from.
                largest = std::max(largest, number);
            } else {
                // For "?2, ?" the "?" becomes 3, leaving index 1 as a nameless gap.
                found.push_back(++largest);
            }
            i = j;
        } else if ((c == ':' || c == '@' || c == '$') && i + 1 < n &&
                   isIdentifierByte(static_cast<unsigned char>(text[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && isIdentifierByte(static_cast<unsigned char>(text[j])))
                ++j;
            const std::string name(text + i, j - i);
            // Names are looked up in the statement so that their indexes also raise the base.
            largest = std::max(largest, sqlite3_bind_parameter_index(statement, name.c_str()));
            i = j;
        } else {
            ++i;
        }
    }
    return found;
}

} // namespace

ParameterPlan planParameters(sqlite3_stmt* statement)
{
    ParameterPlan plan;
    const int count = sqlite3_bind_parameter_count(statement);
    plan.sources.resize(std::size_t(count) + 1);
    bool nameless = false;
    bool questionNumbered = false;
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(statement, i);
        if (!name) {
            nameless = true;
            continue;
        }
        const char* rest = name + 1;
        if ((name[0] == '?' || name[0] == '$') && allDigits(rest)) {
            // "?3" reads value 2, the third entry of the caller's list.
            plan.sources[i] = {ParameterPlan::Kind::Numbered, std::atoi(rest) - 1};
            // Only "?N" can leave gaps. To SQLite, "$N" is a named parameter, so the next "?"
            // follows it directly.
            questionNumbered = questionNumbered || name[0] == '?';
        } else {
            plan.error = QStringLiteral("Named placeholder %1 is not supported; use ?, ?N or $N")
                             .arg(QString::fromUtf8(name));
            return plan;
        }
    }
    // With no nameless parameter, there is nothing anonymous to number.
    if (!nameless)
        return plan;

    auto markAnonymous = [&plan](int index) {
        plan.sources[index] = {ParameterPlan::Kind::Anonymous, plan.anonymousCount++};
    };
    if (questionNumbered) {
        bool consistent = true;
        const std::vector<int> indexes = anonymousIndexes(statement);
        // The scan is accepted only if each index it found exists and is also nameless to SQLite.
        for (int index : indexes)
            consistent = consistent && index <= count && !sqlite3_bind_parameter_name(statement, index);
        if (consistent) {
            for (int index : indexes)
                markAnonymous(index);
            return plan;
        }
    }
    // Without "?N" every nameless index is a real "?", in order of appearance.
    for (int i = 1; i <= count; ++i) {
        if (!sqlite3_bind_parameter_name(statement, i))
            markAnonymous(i);
    }
    return plan;
}

} // namespace host
