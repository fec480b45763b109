/*
 * Drives the invoice templates settings screen inside a signed-in app shell, as an owner would use
 * it. It creates a template from the letterhead design in the editor dialog, makes it the estimate
 * default and deletes it, and it checks the editor's unsaved-changes question. Each dialog handler
 * is registered with whenDialog before the click that opens its modal dialog. After each step the
 * test reads the stored design sources back through the adapter to see what was written. Each test
 * gets a fixed clock and a new signed-in root in init, and cleanup releases the root and then the
 * clock.
 */
#include "../sales/signed_in_root.h"
#include "core/clock.h"
#include "core/settings/invoice_templates.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/settings/templates_page.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/unsaved_changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

using ui::settings::TemplateEditorDialog;
using ui::settings::TemplatesPage;

namespace {

// Turns a UTF-8 literal into a QString; every object name, id and expected text below goes through
// it.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The templates screen as an owner uses it: a template made from a design, set as a default, edited
// and deleted.
class TestTemplatesPage : public QObject
{
    Q_OBJECT

private:
    // A fresh signed-in application for each test, made in init and destroyed in cleanup.
    std::unique_ptr<SignedInRoot> m_app;

    // Reads the owner's saved design sources through the app's adapter. When the read yields
    // nothing it returns a default-constructed value, so size and isEmpty checks still work before
    // anything is saved.
    core::settings::DesignSources stored()
    {
        const auto read = core::settings::readDesignSources(m_app->adapter(), m_app->owner());
        return read ? *read : core::settings::DesignSources();
    }

    // Finds the templateRow frame whose templateId property equals id, or returns nullptr when
    // none matches, so QTRY_VERIFY can poll until the page has rebuilt its list.
    QFrame* row(TemplatesPage* page, const QString& id)
    {
        for (QFrame* frame : page->findChildren<QFrame*>(s("templateRow")))
            if (frame->property("templateId").toString() == id)
                return frame;
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        // A fixed clock keeps anything time-stamped the same on every run; cleanup undoes it.
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
    }
    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    void makeSetAndDeleteATemplate()
    {
        auto* page = m_app->open<TemplatesPage>(s("/settings/templates"));
        QVERIFY(page);
        // A fresh account has no templates, so the empty-state label shows and estimates still use
        // the built-in classic design.
        QVERIFY(page->findChild<QLabel*>(s("templatesEmpty")));
        QCOMPARE(page->defaultPicker(s("estimate"))->currentData().toString(), s("classic"));

        // The base picker decides which design the new template starts from, so letterhead is
        // chosen before New is clicked.
        page->basePicker()->setCurrentIndex(page->basePicker()->findData(s("letterhead")));
        bool edited = false;
        // Registered before the New click because the editor runs as a modal dialog: the click
        // returns only after this handler has saved, as the check of edited right after the click
        // shows.
        SignedInRoot::whenDialog<TemplateEditorDialog>([&](TemplateEditorDialog* editor) {
            QCOMPARE(editor->previewCaption()->text(), s("A sample invoice"));
            editor->nameField()->clear();
            // An emptied name disables Save, and typing a name enables it again.
            QVERIFY(!editor->saveButton()->isEnabled());
            QTest::keyClicks(editor->nameField(), s("Shop paper"));
            QVERIFY(editor->saveButton()->isEnabled());

            // A code that is not a whole colour leaves the design's colour alone.
            QLineEdit* primary = editor->colourField(s("primary"));
            primary->selectAll();
            QTest::keyClicks(primary, s("#12"));
            // After "#12" the code is incomplete, so the design keeps its colour and the field is
            // flagged invalid. Appending "3456" makes "#123456", which the design then takes.
            QCOMPARE(editor->design().palette.primary, s("#2B2B2B"));
            QVERIFY(primary->property("invalid").toBool());
            QTest::keyClicks(primary, s("3456"));
            QCOMPARE(editor->design().palette.primary, s("#123456"));

            // Columns keep their canonical order whatever order they are ticked in.
            editor->columnBox(s("tax"))->click();
            editor->columnBox(s("batch"))->click();
            // The expected list puts batch in its fixed slot after item and has no tax, instead of
            // adding batch at the end.
            QCOMPARE(editor->design().columns,
                     (QStringList{s("index"), s("item"), s("batch"), s("qty"), s("unit"), s("rate"),
                                  s("discount"), s("amount")}));

            // Letterhead margins in millimetres; A5 keeps them as they fit.
            QVERIFY(editor->marginField(s("top"))->isVisibleTo(editor));
            QCOMPARE(editor->marginField(s("top"))->value(), 49.4);
            // Changing the paper updates the design's content area at once, as the next checks
            // read it straight from design().
            editor->paperPicker()->setCurrentIndex(editor->paperPicker()->findData(s("A5")));
            QCOMPARE(editor->design().contentArea.top, 140.0);
            QCOMPARE(editor->design().paper, s("A5"));
            QTest::qWait(400);
            SignedInRoot::shootWidget(editor, s("template-editor"));
            // Saving closes the dialog, so edited is set last and only a run that reached Save
            // passes the check after the click.
            editor->saveButton()->click();
            edited = true;
        });
        page->newButton()->click();
        QVERIFY(edited);
        QTRY_VERIFY(m_app->toasted(s("Template saved")));

        // Reading from storage rather than from the page shows that the template was written: one
        // entry carrying the name, base design, colour and paper set in the editor.
        const core::settings::DesignSources afterCreate = stored();
        QCOMPARE(afterCreate.templates.size(), 1);
        const core::settings::InvoiceTemplate made = afterCreate.templates.first();
        QCOMPARE(made.name, s("Shop paper"));
        QCOMPARE(made.baseDesign, s("letterhead"));
        QCOMPARE(made.spec->palette.primary, s("#123456"));
        QCOMPARE(made.spec->paper, s("A5"));
        QTRY_VERIFY(row(page, made.id));
        m_app->shoot(s("templates-page"));

        // The estimate prints with it once chosen.
        QComboBox* estimate = page->defaultPicker(s("estimate"));
        // The estimate picker lists the new template only once the page has refreshed, so the test
        // waits for it.
        QTRY_VERIFY(estimate->findData(made.id) >= 0);
        estimate->setCurrentIndex(estimate->findData(made.id));
        // setCurrentIndex does not emit activated, which Qt sends only on a user choice, so the
        // signal is raised by hand to make the page store the default.
        Q_EMIT estimate->activated(estimate->currentIndex());
        // Storage now names the template's id for estimates, and the row's footnote says so.
        QCOMPARE(core::settings::designIdForKind(s("estimate"), stored()), made.id);
        QTRY_VERIFY(row(page, made.id) && row(page, made.id)
                                              ->findChild<QLabel*>(s("footnote"))
                                              ->text()
                                              .contains(s("Default for: Estimate")));

        // Deleted: estimates go back to the letterhead design.
        SignedInRoot::whenDialog<ui::widgets::ConfirmDialog>(
            [](ui::widgets::ConfirmDialog* ask) { ask->confirmButton()->click(); });
        // The confirm handler is set first because remove waits on that dialog; confirming deletes
        // the template.
        page->remove(made.id);
        QTRY_VERIFY(m_app->toasted(s("Template deleted")));
        QVERIFY(stored().templates.isEmpty());
        // The fallback after the delete is the template's base design, letterhead, not the classic
        // design that was in effect before the template was chosen.
        QCOMPARE(core::settings::designIdForKind(s("estimate"), stored()), s("letterhead"));
    }

    // Leaving the editor with a change asks first; without one it just closes.
    void editorAsksBeforeLosingChanges()
    {
        auto* page = m_app->open<TemplatesPage>(s("/settings/templates"));
        QVERIFY(page);
        int asked = 0;
        SignedInRoot::whenDialog<TemplateEditorDialog>([&](TemplateEditorDialog* editor) {
            // Toggling one column counts as a change, so closing the editor must ask.
            editor->columnBox(s("discount"))->click();
            SignedInRoot::whenDialog<ui::widgets::UnsavedChangesDialog>(
                [&](ui::widgets::UnsavedChangesDialog* question) {
                    ++asked;
                    question->findChild<QPushButton*>(s("unsavedDiscard"))->click();
                });
            // reject brings up the unsaved-changes question, which the nested handler answers with
            // Discard. That handler is registered before reject for the same modal reason.
            editor->reject();
        });
        // Opens the editor directly on the modern design, without the base picker.
        page->openEditor(s("modern"));
        // The editor asked exactly once and, with the changes discarded, nothing was stored.
        QCOMPARE(asked, 1);
        QVERIFY(stored().templates.isEmpty());
    }
};

QTEST_MAIN(TestTemplatesPage)
#include "tst_templates_page.moc"
