#pragma once

// Answers the modal dialogs a test provokes, from a queued script, offscreen.
//
//     TestSupport::DialogAnswerer cDialogs;
//     cDialogs.button(QMessageBox::Yes).withText("Reload");
//     cDialogs.text("new name");
//     codeThatAsksTwice();                // each exec() is answered inside its own nested loop
//     QVERIFY(cDialogs.wait());           // every entry answered (waits for dialogs still to come)
//
// While an answerer lives, every modal window shown in the application (QMessageBox, QInputDialog,
// Qt's own QFileDialog, any QDialog, any window-modal widget) is caught when it is shown; a zero-delay
// timer then runs inside the dialog's nested event loop, takes QApplication::activeModalWidget() and
// answers it with the next entry of the script:
//   accept(), reject()        any dialog; a message box clicks its accepting (yes) or escape (no) button
//   button(StandardButton)    a message box's standard button
//   button(QString)           a message box's button by its text, without '&' (custom buttons)
//   text(QString)             an input dialog: text, or the item of an item list; then OK
//   number(int)               an input dialog in integer mode; then OK
//   file(QString), files(..)  a Qt file dialog (the product passes QFileDialog::DontUseNativeDialog):
//                             selects the file (or, in folder mode, the folder), then accepts
//   run(callback)             calls callback(dialog) inside the nested loop; the callback answers the
//                             dialog itself (it may provoke further dialogs, answered by later entries)
// withText(QString) narrows the last entry: the dialog's title or text (message box text and informative
// text, input dialog label) must contain it.
//
// The test fails (QTest::qFail) instead of hanging:
//   - when a modal dialog comes that no entry expects, or of another kind than its entry answers, or one
//     that withText does not match: the failure names the dialog, which is then rejected;
//   - when entries are left and no dialog came for timeoutMs: by the periodic check in any event loop,
//     by wait(), and by the destructor at the latest;
//   - when an answer cannot be given (no such button or item, a callback that left its dialog open).
// seen() lists the dialogs answered, in order (kind, title, text), for checks of what was asked.
// Keep one answerer alive at a time; it must be created on the GUI thread after the QApplication.
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <deque>
#include <functional>

namespace TestSupport {

class DialogAnswerer : public QObject
{
public:
    struct Seen
    {
        QString kind;
        QString title;
        QString text;
    };

    explicit DialogAnswerer(int in_nTimeoutMs = 5000) : m_nTimeoutMs(TestSupport::scaledTime(in_nTimeoutMs))
    {
        qApp->installEventFilter(this);
        m_cIdle.start();
        m_cCheck.setInterval(50);
        QObject::connect(&m_cCheck, &QTimer::timeout, this, [this] { checkTimeout(); });
        m_cCheck.start();
        if (QWidget* pOpen = QApplication::activeModalWidget())
            schedule(pOpen);
    }

    ~DialogAnswerer() override
    {
        qApp->removeEventFilter(this);
        if (!m_cEntries.empty())
            wait();
    }

    DialogAnswerer& accept() { return add(Kind::Any, "accept", [this](QWidget* w) { acceptWidget(w); }); }
    DialogAnswerer& reject() { return add(Kind::Any, "reject", [this](QWidget* w) { rejectWidget(w); }); }

    DialogAnswerer& button(QMessageBox::StandardButton in_nButton)
    {
        return add(Kind::Message, "standard button", [this, in_nButton](QWidget* w) {
            click(static_cast<QMessageBox*>(w)->button(in_nButton), w);
        });
    }

    DialogAnswerer& button(const QString& in_cText)
    {
        return add(Kind::Message, "button " + in_cText, [this, in_cText](QWidget* w) {
            QAbstractButton* pFound = nullptr;
            for (QAbstractButton* pButton : static_cast<QMessageBox*>(w)->buttons())
                if (QString(pButton->text()).remove(QLatin1Char('&')) == in_cText)
                    pFound = pButton;
            click(pFound, w);
        });
    }

    DialogAnswerer& text(const QString& in_cText)
    {
        return add(Kind::Input, "text " + in_cText, [this, in_cText](QWidget* w) {
            auto pInput = static_cast<QInputDialog*>(w);
            pInput->setTextValue(in_cText);
            if (pInput->inputMode() != QInputDialog::TextInput || pInput->textValue() != in_cText)
                return fail(QStringLiteral("the input dialog takes no text \"%1\"").arg(in_cText), w);
            pInput->accept();
        });
    }

    DialogAnswerer& number(int in_nValue)
    {
        return add(Kind::Input, "number", [this, in_nValue](QWidget* w) {
            auto pInput = static_cast<QInputDialog*>(w);
            if (pInput->inputMode() != QInputDialog::IntInput)
                return fail(QStringLiteral("the input dialog takes no number"), w);
            pInput->setIntValue(in_nValue);
            pInput->accept();
        });
    }

    DialogAnswerer& file(const QString& in_cPath) { return files(QStringList{in_cPath}); }

    DialogAnswerer& files(const QStringList& in_cPaths)
    {
        return add(Kind::File, "files " + in_cPaths.join(QLatin1Char(' ')),
                   [in_cPaths](QWidget* w) { selectFiles(static_cast<QFileDialog*>(w), in_cPaths); });
    }

    DialogAnswerer& run(std::function<void(QWidget*)> in_cCallback)
    {
        return add(Kind::Any, "callback", std::move(in_cCallback));
    }

    DialogAnswerer& withText(const QString& in_cText)
    {
        if (!m_cEntries.empty())
            m_cEntries.back().match = in_cText;
        return *this;
    }

    // Runs events until every entry is answered; false (and the test failed) after the timeout.
    bool wait()
    {
        m_cIdle.restart();
        while (!m_cEntries.empty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            checkTimeout();
        }
        return m_cFailures.isEmpty();
    }

    bool pending() const { return !m_cEntries.empty(); }

    // Answers a Qt file dialog as file() does: for run() callbacks that check the dialog first.
    static void selectFiles(QFileDialog* in_pDialog, const QStringList& in_cPaths)
    {
        const QFileDialog::FileMode nMode = in_pDialog->fileMode();
        // QFileDialog::accept is protected; it validates the selection like the OK button.
        if (nMode == QFileDialog::Directory) {
            in_pDialog->setDirectory(in_cPaths.value(0));
            if (auto pName = in_pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                pName->clear();
        } else {
            QStringList cQuoted;
            for (const QString& cPath : in_cPaths)
                cQuoted.append(QLatin1Char('"') + QFileInfo(cPath).fileName() + QLatin1Char('"'));
            in_pDialog->setDirectory(QFileInfo(in_cPaths.value(0)).absolutePath());
            if (auto pName = in_pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                pName->setText(in_cPaths.size() == 1 ? QFileInfo(in_cPaths.first()).fileName() : cQuoted.join(' '));
        }
        static_cast<QDialog*>(in_pDialog)->accept();
    }

    const QList<Seen>& seen() const { return m_cSeen; }
    const QStringList& failures() const { return m_cFailures; }

protected:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        if (in_pEvent->type() == QEvent::Show && in_pObject->isWidgetType()) {
            auto pWidget = static_cast<QWidget*>(in_pObject);
            if (pWidget->isWindow() && pWidget->isModal())
                schedule(pWidget);
        }
        return false;
    }

private:
    enum class Kind { Any, Message, Input, File };

    struct Entry
    {
        Kind kind;
        QString what;
        std::function<void(QWidget*)> answer;
        QString match;
    };

    DialogAnswerer& add(Kind in_nKind, const QString& in_cWhat, std::function<void(QWidget*)> in_cAnswer)
    {
        if (m_cEntries.empty())
            m_cIdle.restart();
        m_cEntries.push_back({in_nKind, in_cWhat, std::move(in_cAnswer), QString()});
        return *this;
    }

    void schedule(QWidget* in_pWidget)
    {
        QPointer<QWidget> pWidget(in_pWidget);
        QTimer::singleShot(0, this, [this, pWidget] { answer(pWidget); });
    }

    // Runs inside the dialog's nested loop. A dialog under another modal one waits until it is on top.
    void answer(QPointer<QWidget> in_pShown)
    {
        if (!in_pShown || !in_pShown->isVisible())
            return;
        QWidget* pTop = QApplication::activeModalWidget();
        if (pTop && pTop != in_pShown) {
            QTimer::singleShot(10, this, [this, in_pShown] { answer(in_pShown); });
            return;
        }
        QWidget* pDialog = in_pShown;
        const Seen cSeen = describe(pDialog);
        if (m_cEntries.empty())
            return fail(QStringLiteral("unexpected %1 \"%2\": %3").arg(cSeen.kind, cSeen.title, cSeen.text), pDialog);
        Entry cEntry = std::move(m_cEntries.front());
        m_cEntries.pop_front();
        m_cIdle.restart();
        if (!fits(cEntry.kind, pDialog))
            return fail(QStringLiteral("%1 \"%2\" came for the entry \"%3\"").arg(cSeen.kind, cSeen.title, cEntry.what),
                        pDialog);
        if (!cEntry.match.isEmpty() && !cSeen.title.contains(cEntry.match) && !cSeen.text.contains(cEntry.match))
            return fail(QStringLiteral("%1 \"%2\" (%3) does not mention \"%4\"")
                            .arg(cSeen.kind, cSeen.title, cSeen.text, cEntry.match),
                        pDialog);
        m_cSeen.append(cSeen);
        QPointer<QWidget> pGuard(pDialog);
        cEntry.answer(pDialog);
        m_cIdle.restart();
        if (pGuard && pGuard->isVisible())
            fail(QStringLiteral("the answer \"%1\" left %2 \"%3\" open").arg(cEntry.what, cSeen.kind, cSeen.title),
                 pGuard);
    }

    static bool fits(Kind in_nKind, QWidget* in_pDialog)
    {
        switch (in_nKind) {
        case Kind::Message: return qobject_cast<QMessageBox*>(in_pDialog) != nullptr;
        case Kind::Input: return qobject_cast<QInputDialog*>(in_pDialog) != nullptr;
        case Kind::File: return qobject_cast<QFileDialog*>(in_pDialog) != nullptr;
        case Kind::Any: return true;
        }
        return false;
    }

    static Seen describe(QWidget* in_pDialog)
    {
        Seen cSeen{QString::fromLatin1(in_pDialog->metaObject()->className()), in_pDialog->windowTitle(), QString()};
        if (auto pBox = qobject_cast<QMessageBox*>(in_pDialog))
            cSeen.text = pBox->informativeText().isEmpty() ? pBox->text()
                                                           : pBox->text() + QLatin1Char('\n') + pBox->informativeText();
        else if (auto pInput = qobject_cast<QInputDialog*>(in_pDialog))
            cSeen.text = pInput->labelText();
        else if (auto pFiles = qobject_cast<QFileDialog*>(in_pDialog))
            cSeen.text = pFiles->directory().absolutePath();
        return cSeen;
    }

    void acceptWidget(QWidget* in_pWidget)
    {
        if (auto pBox = qobject_cast<QMessageBox*>(in_pWidget))
            return click(roleButton(pBox, {QMessageBox::AcceptRole, QMessageBox::YesRole}), in_pWidget);
        if (auto pDialog = qobject_cast<QDialog*>(in_pWidget))
            return pDialog->accept();
        in_pWidget->close();
    }

    void rejectWidget(QWidget* in_pWidget)
    {
        if (auto pBox = qobject_cast<QMessageBox*>(in_pWidget)) {
            QAbstractButton* pButton = pBox->escapeButton();
            if (!pButton)
                pButton = roleButton(pBox, {QMessageBox::RejectRole, QMessageBox::NoRole});
            if (pButton)
                return click(pButton, in_pWidget);
        }
        if (auto pDialog = qobject_cast<QDialog*>(in_pWidget))
            return pDialog->reject();
        in_pWidget->close();
    }

    static QAbstractButton* roleButton(QMessageBox* in_pBox, std::initializer_list<QMessageBox::ButtonRole> in_cRoles)
    {
        for (QMessageBox::ButtonRole nRole : in_cRoles)
            for (QAbstractButton* pButton : in_pBox->buttons())
                if (in_pBox->buttonRole(pButton) == nRole)
                    return pButton;
        return nullptr;
    }

    void click(QAbstractButton* in_pButton, QWidget* in_pDialog)
    {
        if (!in_pButton)
            return fail(QStringLiteral("%1 \"%2\" has no such button").arg(describe(in_pDialog).kind,
                                                                           in_pDialog->windowTitle()),
                        in_pDialog);
        in_pButton->click();
    }

    void checkTimeout()
    {
        if (m_cEntries.empty() || QApplication::activeModalWidget() || m_cIdle.elapsed() < m_nTimeoutMs)
            return;
        QStringList cLeft;
        for (const Entry& cEntry : m_cEntries)
            cLeft.append(cEntry.what);
        m_cEntries.clear();
        fail(QStringLiteral("no dialog came within %1 ms for: %2").arg(m_nTimeoutMs).arg(cLeft.join(", ")));
    }

    // Records the failure, fails the running test and closes the dialog, so its loop ends.
    void fail(const QString& in_cMessage, QWidget* in_pDialog = nullptr)
    {
        m_cFailures.append(in_cMessage);
        QTest::qFail(qPrintable(QStringLiteral("dialog answerer: ") + in_cMessage), __FILE__, __LINE__);
        if (in_pDialog && in_pDialog->isVisible()) {
            if (auto pDialog = qobject_cast<QDialog*>(in_pDialog))
                pDialog->done(QDialog::Rejected);
            else
                in_pDialog->close();
        }
    }

    std::deque<Entry> m_cEntries;
    QList<Seen> m_cSeen;
    QStringList m_cFailures;
    QElapsedTimer m_cIdle;
    QTimer m_cCheck;
    int m_nTimeoutMs;
};

} // namespace TestSupport
