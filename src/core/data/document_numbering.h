#pragma once

#include "core/result.h"
#include "document_kind.h"

#include <QString>

namespace core::data {

class Adapter;
class Executor;

// Where numbers are drawn for: the business (organisation) and the branch the user works in. The main
// branch, whose id is the business id, and no branch at all both number from the business-wide counters;
// any other branch has counters of its own.
struct NumberingScope
{
    QString businessId;
    QString activeBranchId;
};

// The branch that numbers are kept for: `activeBranchId`, or empty for the main branch (empty, or equal
// to the business id). Item history records the same branch.
QString numberingBranch(const QString& businessId, const QString& activeBranchId);

// The counter key: the kind's key word ("sale_invoice"), or for a branch the key word, a colon and the
// branch id ("sale_invoice:<branch id>").
QString counterKey(DocumentKind kind, const QString& numberingBranchId = {});

// The prefix, then the number in decimal left-padded with zeros to `padding` digits (at most 32); a
// number with more digits is written in full. ("INV-", 7, 4) gives INV-0007; ("INV-", 1234567, 4) gives
// INV-1234567.
QString formatDocumentNumber(const QString& prefix, qint64 number, int padding);

// The prefix a new branch counter starts with: the business-wide prefix without one trailing "-", "_",
// "/", "." or blank, then "-", the branch code (trimmed; BR when there is none) and "-". ("INV/", "B1")
// gives INV-B1-.
QString branchCounterPrefix(const QString& businessPrefix, const QString& branchCode);

// Draws the next number of `kind` for the scope and advances its counter by one, inside the caller's
// write transaction: the number is only spent when that transaction commits, and a rolled-back document
// gives its number back.
//
// A counter that does not exist yet is created at the first draw. A business-wide counter starts at
// 1001 with the kind's default prefix and padding 4. A branch counter starts at 1 with the prefix of
// branchCounterPrefix() over the business-wide counter's prefix (the default when there is no counter)
// and the business-wide padding (4 when there is none).
//
// Needs the executor of a write job (write(), writeTransaction() or writeBatch()); write jobs run one at
// a time, so two draws never give the same number. An executor that held its writes back would be
// refused with the generic failure text. Fails when the database fails.
Result<QString> drawNumber(Executor& db, const NumberingScope& scope, DocumentKind kind);

// As drawNumber(), drawing again while the number is already carried by a document of the kind in the
// business (see isDocumentNumberTaken()): for documents whose numbers may collide with ones typed by hand
// or issued before the counter was set back. Not for DocumentKind::Cheque, which numbers no document.
Result<QString> drawUnusedNumber(Executor& db, const NumberingScope& scope, DocumentKind kind);

// Draws a number in a write transaction of its own and commits it at once: the number is spent even if
// the document it was drawn for is never saved. Fails when the database fails.
Result<QString> getNextNumber(Adapter& adapter, const NumberingScope& scope, DocumentKind kind);

} // namespace core::data
