#include "link/SPCOMMA.h"

#include <QEvent>

namespace quenby {

struct TCommLink {};
class TReadThread {};
class TWriteThread {};

ECommsError::ECommsError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ECommsError::Message() const { return QString::fromStdString(what()); }

TComm::TComm(QObject *parent) : QObject(parent) {}

TComm::~TComm() { ClosePort(); }

void TComm::OpenPort() { throw ECommsError(QStringLiteral("Error opening serial port:%1").arg(commName_)); }

void TComm::ClosePort() {}

bool TComm::SendData(const std::uint8_t *, std::uint16_t) { return false; }

bool TComm::IsOpen() const { return link_ != nullptr; }

void TComm::customEvent(QEvent *) {}

void TComm::ApplyCommState() {}

void TComm::StartThreads(std::unique_ptr<TCommLink>) {}

void TComm::StopReadThread() {}

void TComm::StopWriteThread() {}

}  // namespace quenby
