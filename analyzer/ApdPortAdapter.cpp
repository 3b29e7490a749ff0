// The protocol object on the program's serial component.
#include "analyzer/Protocolport.h"
#include "analyzer/Serialfunctions.h"
#include "platform/serial/ApdComPort.h"

// Each adapter member forwards unchanged to the wrapped FPort, so the protocol code can drive the
// serial component through the TProtocolPort interface.
bool TApdPortAdapter::Open() const { return FPort->Open(); }
void TApdPortAdapter::PutBlock(const void* Block, size_t Len) { FPort->PutBlock(Block, Len); }
void TApdPortAdapter::PutChar(uint8_t C) { FPort->PutChar(C); }
size_t TApdPortAdapter::OutBuffUsed() const { return FPort->OutBuffUsed(); }
void TApdPortAdapter::ProcessCommunications() { FPort->ProcessCommunications(); }
void TApdPortAdapter::FlushInBuffer() { FPort->FlushInBuffer(); }
void TApdPortAdapter::FlushOutBuffer() { FPort->FlushOutBuffer(); }
size_t TApdPortAdapter::GetBlock(uint8_t* Into, size_t Len) { return FPort->GetBlock(Into, Len); }
uint16_t TApdPortAdapter::InBuffUsed() const { return FPort->InBuffUsed(); }
void TApdPortAdapter::SetBaud(int Baud) { FPort->SetBaud(Baud); }

// Delegates with a null port first, then wraps Port in an adapter; with a null Port, only FComPort
// is set and FPort stays as the delegated constructor left it.
TZEBBSerialProtocol::TZEBBSerialProtocol(TApdComPort* Port)
    : TZEBBSerialProtocol(static_cast<TProtocolPort*>(nullptr))
{
    FComPort = Port;
    if (Port) {
        // The adapter is owned through FOwnedPort, so the plain FPort pointer stays valid as long
        // as this object does.
        FOwnedPort = std::make_unique<TApdPortAdapter>(Port);
        FPort = FOwnedPort.get();
    }
}
