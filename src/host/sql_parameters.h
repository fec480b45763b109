#pragma once

#include <QString>
#include <vector>

struct sqlite3_stmt;

namespace host {

// Where each parameter of one prepared statement takes its value from.
struct ParameterPlan
{
    enum class Kind { None, Anonymous, Numbered };
    struct Source
    {
        Kind kind = Kind::None;
        int index = 0; // Anonymous: ordinal within the statement; Numbered: zero-based value index
    };

    std::vector<Source> sources; // by parameter index; slot 0 is unused
    int anonymousCount = 0;
    QString error; // set when the statement uses a placeholder this service does not support
};

// Reads the statement's parameters: "?" is anonymous, "?N" and "$N" are numbered, and any other named
// placeholder (":name", "@name", "$name") sets plan.error naming it.
ParameterPlan planParameters(sqlite3_stmt* statement);

} // namespace host
