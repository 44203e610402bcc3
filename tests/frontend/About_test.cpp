// The About box: its named controls, the build's title and version, and OK closing it accepted.

#include "frontend/About.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace quenby::test {
namespace {

TEST(AboutForm, ShowsTitleAndVersionAndClosesWithOk) {
    TAboutForm form;
    EXPECT_EQ(form.objectName(), "AboutForm");
    EXPECT_EQ(form.ProductName()->text(), "Quenby310VQ Wireless Flash Programmer");
    EXPECT_EQ(form.Version()->text(), "Version V8.2");
    EXPECT_EQ(form.findChild<QLabel *>("Version"), form.Version());
    EXPECT_EQ(form.findChild<QPushButton *>("OKButton"), form.OKButton());
    // The modal loop ends through the OK button, pressed once the loop runs.
    QTimer::singleShot(0, form.OKButton(), &QPushButton::click);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &form, [&form] {
        ADD_FAILURE() << "OK did not close the box";
        form.reject();
    });
    deadline.start(10000);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
}

TEST(AboutForm, AnotherBuildGivesItsOwnVersion) {
    TAboutForm form(nullptr, "Version V8.0");
    EXPECT_EQ(form.Version()->text(), "Version V8.0");
}

}  // namespace
}  // namespace quenby::test
