// The rows of the items list show a medicine's generic name and strength under its name exactly when the
// acting business's profile shows those fields; a second business, a pharmacy, neither lends its profile
// nor shows its items.

#include "../sales/signed_in_root.h"
#include "core/clock.h"
#include "core/inventory/item_operations.h"
#include "core/settings/business_profile_operations.h"
#include "ui/inventory/items_page.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/windowed_query_model.h"

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kOther = s("b2b2b2b2-0000-4000-8000-000000000002");

} // namespace

class TestItemRows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;

    core::data::Adapter& adapter() { return m_app->adapter(); }
    QString product(const QString& name, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("name"), name);
        const core::Result<QString> id = core::inventory::createItem(
            adapter(), {*m_app->root().organisation()->authorStamp(), QString()}, fields, false);
        return id ? *id : QString();
    }
    // The row of the item named `name` on the page, or -1.
    static int rowOf(ui::inventory::ItemsPage* page, const QString& name)
    {
        const ui::widgets::WindowedQueryModel* model = page->list()->listModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->rowAt(row).value(u"name").toString() == name)
                return row;
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
    }
    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    void genericNameAndStrengthFollowTheProfile_data()
    {
        QTest::addColumn<QString>("type");          // our business type; empty: none chosen
        QTest::addColumn<QString>("strengthState"); // our strength field's state; empty: as the type has it
        QTest::addColumn<QString>("expected");      // under Crocin 500's name
        QTest::newRow("pharmacy") << s("pharmacy") << QString() << s("Paracetamol, 500 mg");
        QTest::newRow("pharmacy, strength hidden") << s("pharmacy") << s("hidden") << s("Paracetamol");
        QTest::newRow("general store") << s("general") << QString() << QString();
        QTest::newRow("no type chosen") << QString() << QString() << QString();
    }
    void genericNameAndStrengthFollowTheProfile()
    {
        QFETCH(QString, type);
        QFETCH(QString, strengthState);
        QFETCH(QString, expected);
        // The second business is a pharmacy, with a medicine of its own.
        QVERIFY(
            core::settings::chooseBusinessType(adapter(), kOther, s("pharmacy"), true, s("Other Pharmacy")));
        QVERIFY(adapter()
                    .write([](core::data::Executor& tx) -> core::Status {
                        const auto inserted = tx.execute(
                            s("INSERT INTO items (id, user_id, name, type, unit, generic_name, strength, "
                              "is_active) VALUES ('other-para', ?, 'Para Other', 'product', 'pcs', "
                              "'Paracetamol', '650 mg', 1)"),
                            {kOther});
                        return inserted ? core::Status() : core::Status(inserted.error());
                    })
                    .ok());
        if (!type.isEmpty()) {
            const core::Status chosen = core::settings::chooseBusinessType(adapter(), m_app->owner(), type,
                                                                           true, s("Asha Medical Store"));
            QVERIFY2(chosen, qPrintable(chosen.message()));
        }
        if (!strengthState.isEmpty()) {
            core::settings::ProfileChange change;
            change.fields.insert(s("item.strength"), strengthState);
            QVERIFY(core::settings::saveProfileChange(adapter(), m_app->owner(), change));
        }
        product(s("Crocin 500"), {{s("genericName"), s("Paracetamol")}, {s("strength"), s("500 mg")}});
        product(s("Bandage roll"));

        auto* page = m_app->open<ui::inventory::ItemsPage>(s("/items"));
        QVERIFY(page);
        const bool genericShown = type == QLatin1String("pharmacy");
        QTRY_COMPARE(page->context().profile->profile().isShown(s("item.generic_name")), genericShown);
        // Our two items only: the other business's medicine is not listed.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 2);
        QCOMPARE(rowOf(page, s("Para Other")), -1);
        const int crocin = rowOf(page, s("Crocin 500"));
        QVERIFY(crocin >= 0);
        QCOMPARE(page->rowContent(crocin).name, s("Crocin 500"));
        QCOMPARE(page->rowContent(crocin).generic, expected);
        // An item without a generic name shows nothing there, whatever the profile.
        QCOMPARE(page->rowContent(rowOf(page, s("Bandage roll"))).generic, QString());
        if (genericShown && strengthState.isEmpty())
            m_app->shoot(s("item-rows-pharmacy"));
    }
};

QTEST_MAIN(TestItemRows)
#include "tst_item_rows.moc"
