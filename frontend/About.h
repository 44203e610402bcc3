#pragma once
// The About box: the program's title and version, closed with its OK button. It is created once
// at start-up and shown modally from the main window's About menu item.

#include <QDialog>

class QLabel;
class QPushButton;

namespace quenby {

// The version caption of this build.
inline constexpr char kAboutVersionCaption[] = "Version V8.2";

class TAboutForm final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr, const char *versionCaption = kAboutVersionCaption);

    QLabel *ProductName() const { return productName_; }
    QLabel *Version() const { return version_; }
    QPushButton *OKButton() const { return okButton_; }

private:
    QLabel *productName_ = nullptr;
    QLabel *version_ = nullptr;
    QPushButton *okButton_ = nullptr;
};

}  // namespace quenby
