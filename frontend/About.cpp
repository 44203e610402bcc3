/*
 * Builds the About box as a vertical stack: a title label from kApplicationTitle, a version label
 * from the caption passed in, and an OK button that accepts the dialog.
 */
#include "frontend/About.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/MainVQX4.h"

namespace quenby {

TAboutForm::TAboutForm(QWidget *parent, const char *versionCaption) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(this);
    productName_ = new QLabel(QString::fromLatin1(kApplicationTitle), this);
    productName_->setObjectName(QStringLiteral("ProductName"));
    // The caption is read as Latin-1, so each byte becomes one character.
    version_ = new QLabel(QString::fromLatin1(versionCaption), this);
    version_->setObjectName(QStringLiteral("Version"));
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is also pressed by Enter.
    okButton_->setDefault(true);
    layout->addWidget(productName_);
    layout->addWidget(version_);
    layout->addWidget(okButton_, 0, Qt::AlignHCenter);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quenby
