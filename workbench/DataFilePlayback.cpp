#include "workbench/DataFilePlayback.h"

#include "analyzer/Serialfunctions.h"

void PlayDataRecord(const TDataFileRecord& Record, TPlaybackLink& Link)
{
    switch (Record.RecordType) {
    case drtComments:
        for (int i = 0; i < 4; ++i)
            Link.SetEventLine(1 + i, GetRecordField(Record.Payload, i));
        Link.UpdateEvents();
        break;
    case drtNotes:
        for (int i = 0; i < 4; ++i)
            Link.SetFileInfoLine(4 + i, GetRecordField(Record.Payload, i));
        Link.UpdateFileInfo();
        break;
    case drtInvestigator:
        Link.SetFileInfoLine(3, GetRecordField(Record.Payload, 0));
        Link.UpdateFileInfo();
        break;
    case drtSubject:
        Link.SetFileInfoLine(2, GetRecordField(Record.Payload, 0));
        Link.UpdateFileInfo();
        break;
    case drtParametersOld:
        Link.SetPlaybackDeviceKind(dkAnalyzerOldFirmware);
        [[fallthrough]];
    case drtParameters:
        Link.PlayParameters(TZEBBSerialProtocol::DecodeParameters(
            Record.Payload, Link.PlaybackDeviceKind() == dkAnalyzerOldFirmware));
        break;
    case drtBenchStatus:
        Link.PlayBenchStatus(Record.Payload);
        break;
    case drtTimeStamp: {
        const std::string Time = GetRecordField(Record.Payload, 0);
        Link.SetEventLine(0, Time);
        Link.SetEventLine(1, "Time Stamp");
        Link.UpdateEvents();
        if (Link.PlaybackStarted()) {
            Link.SetFileInfoLine(1, Time);
            Link.UpdateFileInfo();
        }
        break;
    }
    case drtWaveform:
        Link.PlayWaveformSample(TZEBBSerialProtocol::DecodeWaveformSample(Record.Payload));
        break;
    case drtHandheldStatus:
        Link.SetPlaybackDeviceKind(dkHandheld);
        Link.PlayHandheldStatus(Record.Payload);
        break;
    default:   // markers, 0xF2 and anything else
        break;
    }
}
