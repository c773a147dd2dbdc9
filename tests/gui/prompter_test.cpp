// The real trap box: title, no icon, Abort as default, and no way out but its three buttons.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/prompter.h"

using namespace tarvosk;

// Both tests call askTrap, which returns only once its box is answered, so each queues a
// single-shot timer first and does its work from inside the box's own event loop. The first test
// copies what it sees into locals, tries Escape and close, and ends the box with Retry. The second
// clicks each button in turn and checks the value returned.
TEST(QtPrompterTrapBox, AnsweredOnlyByItsButtons)
{
    QtPrompter prompter;
    QString title;
    bool noIcon = false, abortIsDefault = false, openAfterEscape = false, openAfterClose = false;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        noIcon = box->icon() == QMessageBox::NoIcon;
        abortIsDefault = static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::Abort);
        QTest::keyClick(box, Qt::Key_Escape);
        openAfterEscape = box->isVisible();
        box->close();
        openAfterClose = box->isVisible();
        // Lets askTrap return. Retry is not the default button, so the Retry expected below cannot
        // have come from Escape or from closing the box.
        box->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(prompter.askTrap("Vemtrask", "Error 53\r\nFile not found\r\nLocation: x\r\nLine 1"), TrapAnswer::Retry);
    EXPECT_EQ(title, "Vemtrask");
    EXPECT_TRUE(noIcon);
    EXPECT_TRUE(abortIsDefault);
    EXPECT_TRUE(openAfterEscape) << "Escape would otherwise mean Abort";
    EXPECT_TRUE(openAfterClose);
}

TEST(QtPrompterTrapBox, EachButtonGivesItsAnswer)
{
    QtPrompter prompter;
    const std::pair<QMessageBox::StandardButton, TrapAnswer> cases[] = {
        {QMessageBox::Abort, TrapAnswer::Abort},
        {QMessageBox::Retry, TrapAnswer::Retry},
        {QMessageBox::Ignore, TrapAnswer::Ignore},
    };
    for (const auto& [button, answer] : cases) {
        // The init-capture makes a copy, because C++17 does not let a lambda capture a structured
        // binding directly.
        QTimer::singleShot(20, [button = button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) box->button(button)->click();
        });
        EXPECT_EQ(prompter.askTrap("Vemtrask", "text"), answer);
    }
}
