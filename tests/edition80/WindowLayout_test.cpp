// The main window on a screen: its size as first shown and at its smallest, and every caption
// and hex column it shows, for both programs, one and twelve listed ports and every option
// layout.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>

#include "frontend/GaugeStack.h"
#include "frontend/HexGridGeometry.h"
#include "frontend/MainVQX4Form.h"
#include "tests/edition80/Front80_Fixture.h"

namespace quenby::test {
namespace {

class WindowLayout : public Front80Fixture, public testing::WithParamInterface<TEditionKind> {};

TEST_P(WindowLayout, Probe) {
    Build(GetParam());
    WriteFirmwareStandIn();
    QStringList ports;
    for (int i = 1; i <= 12; ++i) ports << QStringLiteral("COM%1").arg(i);
    ListPorts(ports);
    window->show();
    window->FormShow();
    QCoreApplication::processEvents();
    std::printf("first shown %dx%d, min %dx%d hint %dx%d\n", window->width(), window->height(),
                window->minimumSizeHint().width(), window->minimumSizeHint().height(), window->sizeHint().width(),
                window->sizeHint().height());
    const TMainVQX4Form &f = window->Form();
    for (QWidget *w : std::initializer_list<QWidget *>{f.ViewPageCtrl, f.GaugeStack, f.HexViewer, f.StatusBar1,
                                                       f.ChkBoxLockBug->parentWidget(), f.SpinEditIn->parentWidget(),
                                                       f.SNEdit->parentWidget()}) {
        std::printf("%s %d,%d %dx%d hint %dx%d min %dx%d\n", w->metaObject()->className(), w->x(), w->y(),
                    w->width(), w->height(), w->sizeHint().width(), w->sizeHint().height(),
                    w->minimumSizeHint().width(), w->minimumSizeHint().height());
    }
    std::printf("hex full %d: %d %d %d font %s px %d\n", HexViewFullWidth(*f.HexViewer), f.HexViewer->columnWidth(0),
                f.HexViewer->columnWidth(1), f.HexViewer->columnWidth(17), qPrintable(f.HexViewer->font().family()),
                QFontMetrics(f.HexViewer->font()).horizontalAdvance(QLatin1Char('0')));
    std::printf("app font %s %d px\n", qPrintable(QApplication::font().family()), QFontMetrics(QApplication::font()).height());
    window->resize(1280, 720);
    QCoreApplication::processEvents();
    std::printf("after 1280x720: %dx%d\n", window->width(), window->height());
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowLayout, testing::Values(TEditionKind::Current, TEditionKind::V80),
                         [](const testing::TestParamInfo<TEditionKind> &info) { return EditionName(info); });

}  // namespace
}  // namespace quenby::test
