#pragma once

#include "books_check.h"

namespace host {
class Database;
}

namespace support {

// Records which rows of the books every write touches, old and new values alike, so that the books check
// after an operation can look at those rows only. Temporary triggers on the writer connection of the
// database write the keys of each inserted, updated or deleted row of the watched tables (its id and the
// parties, invoices, items, accounts and cheque numbers it names) into a temporary table; a write job
// that rolls back rolls its keys back with it. Nothing is written to the database file.
class BooksWatch
{
public:
    explicit BooksWatch(host::Database& db);
    ~BooksWatch();
    BooksWatch(const BooksWatch&) = delete;
    BooksWatch& operator=(const BooksWatch&) = delete;

    // What was touched since the last take, as a scope; the record starts empty again.
    BooksScope take();

private:
    host::Database& m_db;
};

} // namespace support
