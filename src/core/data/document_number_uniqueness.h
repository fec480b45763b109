#pragma once

#include "core/result.h"
#include "document_kind.h"

#include <QString>

namespace core::data {

class Executor;

// Whether a document of `kind` belonging to the business `ownerId` already carries `number`, comparing
// without regard to case (INV-1001 and inv-1001 are the same number). Runs inside the caller's
// transaction, so it sees the documents that transaction has written. Fails when the database fails, and
// for DocumentKind::Cheque, which numbers no document.
Result<bool> isDocumentNumberTaken(Executor& db, DocumentKind kind, const QString& ownerId,
                                   const QString& number);

// What a document's create operation checks before it writes: refuses a number the business already
// uses (isDocumentNumberTaken()) with documentNumberExistsMessage(), so nothing is written.
Status ensureDocumentNumberFree(Executor& db, DocumentKind kind, const QString& ownerId,
                                const QString& number);

// The translated refusal for a number in use, such as: Invoice number "INV-1001" already exists.
QString documentNumberExistsMessage(DocumentKind kind, const QString& number);

} // namespace core::data
