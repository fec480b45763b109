/*
 * Decides whether one cash or bank row may be deleted by itself: the shared deletion rules are
 * asked first, then the row's id is looked up among the business's loan payments.
 */
#include "ledger_row_deletion.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/safety/deletion_rules.h"
#include "core/safety/trash_entities.h"

namespace core::money {

Status checkLedgerRowMayGo(data::Executor& db, const QString& organisationId, const QString& rowId)
{
    const safety::RefusalCheck check = safety::checkLedgerRowDeletion(db, organisationId, rowId);
    if (!check)
        return check.error();
    // A refusal becomes Refused with the rule's message, the trash key of the kind to open (empty
    // when it names none) and the id to open.
    if (*check) {
        const safety::DeletionRefusal& refusal = **check;
        return Error::refused(refusal.message,
                              refusal.openKind ? safety::trashKind(*refusal.openKind).key : QString(),
                              refusal.openId);
    }
    // The row id itself is looked up as a loan payment id; a match is refused, naming the loan
    // payment by its reference number.
    const auto loanPayment =
        db.get(QStringLiteral("SELECT reference_number FROM loan_payments WHERE id = ? AND user_id = ?"),
               {rowId, organisationId});
    if (!loanPayment)
        return loanPayment.error();
    if (*loanPayment) {
        const safety::TrashKind kind = safety::TrashKind::LoanPayment;
        return Error::refused(
            i18n::text(QStringLiteral("common:trash.refusals.ledgerRowBelongs"),
                       {{QStringLiteral("kind"), safety::trashKindLabel(kind)},
                        {QStringLiteral("number"), (*loanPayment)->value(u"reference_number").toString()}}),
            safety::trashKind(kind).key, rowId);
    }
    return {};
}

} // namespace core::money
