#pragma once

#include <QString>
#include <vector>

namespace core::safety {

// The kinds of record that can go to the trash. Each is stored in trash.entity_type as its key word
// (TrashKindDefinition::key, such as "sale_invoice").
enum class TrashKind {
    SaleInvoice,
    PurchaseInvoice,
    Estimate,
    CreditNote,
    PurchaseReturn,
    PaymentIn,
    PaymentOut,
    Expense,
    CashTransaction,
    BankTransaction,
    BankAccount,
    Cheque,
    Loan,
    LoanPayment,
    Customer,
    Item,
    ItemBatch,
    Category,
    TaxRate,
    InvoiceTemplate,
    ItemField,
    Branch,
};

// Rows of one table that belong to a deleted record: every row of `table` matching `condition`, where each
// "?" of the condition stands for the record's id.
struct TrashPart
{
    QString table;
    QString condition;
};

// Rows elsewhere that point at a deleted record through `column`. The deleting operation clears their
// link; the entry keeps their ids so that restoring can set it again.
struct TrashUnlinkRule
{
    QString table;
    QString column;
};

// The header columns the trash list shows for an entry; an empty name means the kind has none.
struct TrashListColumns
{
    QString label;
    QString party;
    QString amount;
    QString date;
};

// How one kind of record goes to the trash and comes back.
struct TrashKindDefinition
{
    TrashKind kind;
    QString key;         // the stored entity_type
    QString headerTable; // the table of the record itself; empty when the record lives in settings
    TrashListColumns columns;
    std::vector<TrashPart> parts; // collected in this order; a row found twice is kept once
    std::vector<TrashUnlinkRule> unlinked;
    QString historyTable; // where a restore records "Restored from Trash"; empty for none
    QString historyType;  // the type word of that history table ("sale"); empty when it has none
    QString permission;   // needed besides "trash.manage" to see, restore or delete the entry for good
};

// Every kind, in the order of TrashKind. The table and column names in here go into SQL text as they
// stand; every one of them is a name of the schema, never outside input.
const std::vector<TrashKindDefinition>& trashKinds();

const TrashKindDefinition& trashKind(TrashKind kind);

// The kind stored as `key`, or nullptr for a word this version does not know.
const TrashKindDefinition* findTrashKind(const QString& key);

// The kind's name for people, translated ("Sale invoice", "Return to supplier").
QString trashKindLabel(TrashKind kind);

} // namespace core::safety
