#include "../sales/signed_in_root.h"
#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "core/sales/customer_operations.h"
#include "core/settings/company_settings.h"
#include "core/settings/user_preferences.h"
#include "ui/sales/customers_page.h"
#include "ui/shell/language_switch.h"
#include "ui/widgets/amount_display.h"
#include "ui/widgets/screen_format.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Every text the window shows: labels, buttons and the cells of every list.
QStringList shownTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root))
            texts << button->text();
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (!model || !view->isVisibleTo(root))
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->index(row, column).data().toString();
    }
    return texts;
}

bool shows(QWidget* root, const QString& text)
{
    return shownTexts(root).join(QLatin1Char('\n')).contains(text);
}

} // namespace

// The interface language and the money format change at once on every open screen, with nothing
// restarted, and a screen is never rebuilt under an open dialog.
class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;

    QString addCustomer(const char* name, double opening)
    {
        core::sales::NewParty party;
        party.fields.name = s(name);
        party.fields.type = s("customer");
        party.openingBalance = opening;
        const auto id = core::sales::createCustomer(m_app->adapter(), m_app->owner(), party);
        return id ? *id : QString();
    }

    QString userId() { return m_app->value(s("SELECT id FROM local_users LIMIT 1")).toString(); }

private Q_SLOTS:
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
    }
    void cleanup()
    {
        m_app.reset();
        core::i18n::setLanguage(s("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        ui::widgets::ScreenFormatNotifier::instance().setFormat(core::i18n::FormatSettings());
        core::Clock::reset();
    }

    void languageAndFormatChangeOpenScreens()
    {
        QVERIFY(!addCustomer("Ravi Traders", 1234.5).isEmpty());
        // A second business whose currency must not leak into this one's screens.
        QVERIFY(core::settings::updateCompanySettings(m_app->adapter(), s("other-business"),
                                                      {{s("currency"), s("JPY")}})
                    .ok());
        QVERIFY(m_app->open<ui::sales::CustomersPage>(s("/customers")));
        QWidget* root = &m_app->root();
        QTRY_VERIFY(shows(root, s("$1,234.50")));
        QVERIFY(shows(root, s("Customers")));

        // The language: the sidebar and the page read German at once; the choice stays on the device.
        QPointer<QWidget> english = m_app->root().currentPage();
        QCOMPARE(ui::shell::switchLanguage(m_app->files().device(), s("de")), s("de"));
        QTRY_VERIFY(shows(root, s("Kundenliste")));
        QVERIFY(english.isNull());
        QVERIFY(shows(root, s("Kunden")));
        QCOMPARE(m_app->files().device().text(s("korvane.language")), s("de"));
        QVERIFY(qobject_cast<ui::sales::CustomersPage*>(m_app->root().currentPage()));

        // The company currency, saved anywhere: the open list shows euros, and no dollar is left.
        QVERIFY(core::settings::updateCompanySettings(m_app->adapter(), m_app->owner(),
                                                      {{s("currency"), s("EUR")}})
                    .ok());
        QTRY_VERIFY(shows(root, s("€1,234.50")));
        QVERIFY(!shows(root, s("$")));
        // A new format redraws the open screen in place: what was typed or chosen there stays.
        QVERIFY(qobject_cast<ui::sales::CustomersPage*>(m_app->root().currentPage()));

        // The user's own separators.
        QVERIFY(core::settings::updateUserPreferences(
                    m_app->adapter(), userId(),
                    {{s("decimalSeparator"), s(",")}, {s("thousandsSeparator"), s(".")}})
                    .ok());
        QTRY_VERIFY(shows(root, s("€1.234,50")));
    }

    // An open dialog's amounts follow a new format at once. A new language rebuilds the screens, but
    // the screen under an open dialog waits until the dialog is closed, so no screen is deleted while its
    // dialog runs.
    void screenWaitsForTheDialog()
    {
        QVERIFY(!addCustomer("Meera Stores", 20).isEmpty());
        QVERIFY(m_app->open<ui::sales::CustomersPage>(s("/customers")));
        QWidget* page = m_app->root().currentPage();
        QPointer<QWidget> before = page;

        bool followed = false;
        bool pageKept = false;
        SignedInRoot::whenDialog<QDialog>([&](QDialog* dialog) {
            auto* amount = dialog->findChild<ui::widgets::AmountDisplay*>();
            QVERIFY(core::settings::updateCompanySettings(m_app->adapter(), m_app->owner(), {{s("currency"), s("EUR")}})
                        .ok());
            followed = QTest::qWaitFor([&] { return amount->text() == s("€20.00"); }, 5000);
            ui::shell::switchLanguage(m_app->files().device(), s("de"));
            QTest::qWait(400);
            pageKept = !before.isNull();
            dialog->accept();
        });
        // Owned by the screen, as a screen's dialogs are: it goes when the screen is built again.
        auto* dialog = new QDialog(page);
        auto* amount = new ui::widgets::AmountDisplay(dialog);
        amount->setAmount(20);
        QCOMPARE(amount->text(), s("$20.00"));
        dialog->exec();
        QVERIFY(followed);
        QVERIFY(pageKept);
        // Once the dialog is gone, the screen is built again in the new language.
        QTRY_VERIFY(before.isNull());
        QTRY_VERIFY(shows(&m_app->root(), s("Kundenliste")));
        QVERIFY(shows(&m_app->root(), s("€20.00")));
    }

    // What the device has stored decides the language at start; anything unknown leaves English.
    void storedLanguageAtStart_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("German") << QJsonValue(s("de")) << s("de");
        QTest::newRow("unknown code") << QJsonValue(s("xx")) << s("en");
        QTest::newRow("a number") << QJsonValue(7) << s("en");
        QTest::newRow("nothing") << QJsonValue() << s("en");
    }
    void storedLanguageAtStart()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, expected);
        core::i18n::setLanguage(s("en"));
        host::DeviceStore& device = m_app->files().device();
        if (stored.isNull())
            device.remove(s("korvane.language"));
        else
            device.set(s("korvane.language"), stored);
        QCOMPARE(ui::shell::applyStoredLanguage(device), expected);
        QCOMPARE(core::i18n::applicationCatalog().language(), expected);
        // A key the German catalog lacks reads in English.
        QCOMPARE(core::i18n::text(s("layout:sidebar.items")), s("Items"));
    }

    // The mirrored layout only when the device chose it and the language reads right to left.
    void rightToLeftLayout_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("Arabic, chosen") << s("ar") << true << true;
        QTest::newRow("Arabic, not chosen") << s("ar") << false << false;
        QTest::newRow("Urdu, chosen") << s("ur") << true << true;
        QTest::newRow("German, chosen") << s("de") << true << false;
    }
    void rightToLeftLayout()
    {
        QFETCH(QString, language);
        QFETCH(bool, chosen);
        QFETCH(bool, mirrored);
        host::DeviceStore& device = m_app->files().device();
        ui::shell::setRightToLeftLayout(device, chosen);
        ui::shell::switchLanguage(device, language);
        QCOMPARE(QGuiApplication::layoutDirection() == Qt::RightToLeft, mirrored);
        ui::shell::setRightToLeftLayout(device, false);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }
};

QTEST_MAIN(TestLanguageSwitch)
#include "tst_language_switch.moc"
