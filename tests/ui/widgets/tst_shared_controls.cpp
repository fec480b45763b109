/*
 * Qt Test cases for behaviour shared by the screens: WheelGuard's handling of wheel turns over
 * drop-downs and number fields, the icon set and the image resources, and the unsaved-changes
 * question asked by mayLeave. initTestCase applies the theme and installs the guard once for the
 * whole run. Page builds a scroll area taller than its view, and Form implements UnsavedChanges
 * around a line edit. The question test answers the modal dialog from a zero-delay timer that
 * looks for it as the active modal widget.
 */
#include "ui/shell/theme.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/real_wheel.h"
#include "ui/widgets/unsaved_changes.h"
#include "ui/widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A form with a line of text that counts as unsaved once edited, and a save that can be made to fail.
class Form : public QWidget, public ui::widgets::UnsavedChanges
{
public:
    Form()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&m_edit);
    }
    // Unsaved whenever the text differs from the last saved text; both start empty, so a new form
    // has nothing unsaved.
    bool hasUnsavedChanges() const override { return m_edit.text() != m_saved; }
    // When saving is set to fail it returns false and leaves m_saved as it was, so the edits still
    // count as unsaved.
    bool saveUnsavedChanges() override
    {
        if (!m_saveWorks)
            return false;
        m_saved = m_edit.text();
        return true;
    }

    QLineEdit m_edit;
    QString m_saved;
    bool m_saveWorks = true;
};

} // namespace

// The behaviour every screen inherits from the shared widgets: the wheel, the icons and the pictures,
// and the question before unsaved edits are left.
class TestSharedControls : public QObject
{
    Q_OBJECT

private:
    // A page taller than its scroll area, with a drop-down, a number field and a text field on it.
    struct Page
    {
        QScrollArea area;
        QWidget body;
        QComboBox* combo = nullptr;
        QSpinBox* spin = nullptr;
        QLineEdit* text = nullptr;

        Page()
        {
            auto* layout = new QVBoxLayout(&body);
            text = new QLineEdit(&body);
            combo = new QComboBox(&body);
            combo->addItems({QStringLiteral("Not chosen"), QStringLiteral("Including tax"),
                             QStringLiteral("Excluding tax")});
            spin = new QSpinBox(&body);
            // A range of 3 to 6 around 4 makes one step either way visible; one notch down gives
            // 3.
            spin->setRange(3, 6);
            spin->setValue(4);
            layout->addWidget(text);
            // The 400 and 800 pixel gaps make the body much taller than the 300-pixel area, so the
            // page can scroll and the combo starts below the text field.
            layout->addSpacing(400);
            layout->addWidget(combo);
            layout->addWidget(spin);
            layout->addSpacing(800);
            area.setWidget(&body);
            area.setWidgetResizable(true);
            area.resize(300, 300);
            area.show();
        }
    };

    static void wheelDown(QWidget* target, int notches = 1) { turnWheel(target, notches); }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        ui::widgets::WheelGuard::install();
    }

    void wheelOverAnUnfocusedControlScrollsThePage()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.area));
        // Focus stays on the text field, so the combo and the spin box are unfocused when the
        // wheel turns over them.
        page.text->setFocus();
        page.area.verticalScrollBar()->setValue(300);
        const int before = page.area.verticalScrollBar()->value();

        // Two notches over each control change neither of them, scroll the page, and leave the
        // focus on the text field.
        wheelDown(page.combo, 2);
        wheelDown(page.spin, 2);
        QCOMPARE(page.combo->currentIndex(), 0);
        QCOMPARE(page.spin->value(), 4);
        // The page moved instead.
        QVERIFY(page.area.verticalScrollBar()->value() > before);
        // Nor did the wheel take the focus away from where the person is typing.
        QCOMPARE(QApplication::focusWidget(), page.text);
    }

    void wheelOverAFocusedControlChangesIt()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.area));
        // The combo is scrolled into view and focused; one notch then moves it from index 0 to 1,
        // and one over the focused spin box moves it from 4 to 3.
        page.area.ensureWidgetVisible(page.combo);
        page.combo->setFocus();
        QTRY_VERIFY(page.combo->hasFocus());
        wheelDown(page.combo);
        QCOMPARE(page.combo->currentIndex(), 1);
        page.spin->setFocus();
        QTRY_VERIFY(page.spin->hasFocus());
        wheelDown(page.spin);
        QCOMPARE(page.spin->value(), 3);
    }

    void guardsValueControlsOnly()
    {
        QComboBox combo;
        QSpinBox spin;
        QScrollBar bar;
        QLineEdit text;
        // Drop-downs and spin boxes are guarded; scroll bars and line edits are not.
        QVERIFY(ui::widgets::WheelGuard::guards(&combo));
        QVERIFY(ui::widgets::WheelGuard::guards(&spin));
        QVERIFY(!ui::widgets::WheelGuard::guards(&bar));
        QVERIFY(!ui::widgets::WheelGuard::guards(&text));
    }

    // Every picture compiled into the program can be read: an SVG needs Qt's SVG plugin at run time,
    // which a machine set up by the scripts has.
    void everyImageResourceLoads()
    {
        int images = 0;
        // Walks every compiled resource; non-image suffixes and Qt's own ":/qt-project.org" tree
        // are skipped.
        QDirIterator files(QStringLiteral(":/"), QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (!QStringList{QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("jpg"),
                             QStringLiteral("jpeg")}
                     .contains(suffix) ||
                path.startsWith(QLatin1String(":/qt-project.org")))
                continue;
            QImageReader reader(path);
            const QImage image = reader.read();
            // A failed read reports the path and the reader's error.
            QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
            ++images;
        }
        // At least 50 images must have been read, and the icon set must include "chevron-down".
        QVERIFY(images >= 50);
        QVERIFY(ui::widgets::iconNames().contains(QStringLiteral("chevron-down")));
    }

    void iconsDrawInTheirColourAtAnySize_data()
    {
        QTest::addColumn<QString>("name");
        // One data row per icon name, so a failing icon is named in the output.
        for (const QString& name : ui::widgets::iconNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void iconsDrawInTheirColourAtAnySize()
    {
        QFETCH(QString, name);
        const QColor red(220, 38, 38);
        const QIcon icon = ui::widgets::icon(name, red);
        QVERIFY(!icon.isNull());
        for (int size : {16, 24, 48}) {
            // A device pixel ratio of 2.0 doubles the image: 16 gives 32x32, and 48 gives 96x96.
            const QImage image = icon.pixmap(QSize(size, size), 2.0).toImage();
            QCOMPARE(image.size(), QSize(size * 2, size * 2));
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Edge pixels that are not fully opaque are skipped; every fully opaque pixel
                    // must be exactly the requested red, and at least one must exist.
                    if (pixel.alpha() < 255)
                        continue;
                    ++inked;
                    QCOMPARE(pixel.rgb(), red.rgb());
                }
            }
            QVERIFY2(inked > 0, qPrintable(name));
        }
    }

    void anUnknownIconIsNull()
    {
        // The expected warning text is declared so it is not counted as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, "No icon named \"no-such-icon\"");
        QVERIFY(ui::widgets::icon(QStringLiteral("no-such-icon")).isNull());
    }

    void leavingUnsavedEditsAsks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("saved");
        // Save with a working save leaves and keeps the text; a failing save stays; discard leaves
        // unsaved; cancel stays.
        QTest::newRow("save") << "unsavedSave" << true << true << true;
        QTest::newRow("save fails: stay") << "unsavedSave" << false << false << false;
        QTest::newRow("discard") << "unsavedDiscard" << true << true << false;
        QTest::newRow("cancel") << "unsavedCancel" << true << false << false;
    }
    void leavingUnsavedEditsAsks()
    {
        QFETCH(QString, button);
        QFETCH(bool, saveWorks);
        QFETCH(bool, leaves);
        QFETCH(bool, saved);
        Form form;
        form.m_saveWorks = saveWorks;
        form.show();
        // Nothing typed: no question.
        QVERIFY(ui::widgets::mayLeave(&form));
        // A null widget may also be left without a question.
        QVERIFY(ui::widgets::mayLeave(nullptr));

        form.m_edit.setText(QStringLiteral("Lahore"));
        QString asked;
        // The zero-delay timer runs once events are processed, expected to be while mayLeave's
        // dialog is open. If no UnsavedChangesDialog is active, asked stays empty and the
        // comparison below fails. Each row's button is found by its object name.
        QTimer::singleShot(0, this, [&asked, button] {
            auto* dialog =
                qobject_cast<ui::widgets::UnsavedChangesDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            asked = dialog->windowTitle() + QLatin1Char('|') + dialog->saveButton()->text() +
                    QLatin1Char('|') + dialog->discardButton()->text() + QLatin1Char('|') +
                    dialog->cancelButton()->text();
            // Save is what Enter does.
            QVERIFY(dialog->saveButton()->isDefault());
            dialog->findChild<QPushButton*>(button)->click();
        });
        QCOMPARE(ui::widgets::mayLeave(&form), leaves);
        QCOMPARE(asked, QStringLiteral("Unsaved changes|Save|Discard|Cancel"));
        // Saved only if m_saved became the typed "Lahore".
        QCOMPARE(form.m_saved == QLatin1String("Lahore"), saved);
    }
};

QTEST_MAIN(TestSharedControls)
#include "tst_shared_controls.moc"
