/*
 * Turns one stored record back into what the live stream would have fed with it. Text records fill
 * the played event and file-info lines and then refresh them. Frame records are decoded and handed
 * to the playback link's callbacks. The link keeps the device kind from record to record, so a 'P'
 * or 's' record changes how every later 'p' record is decoded.
 */
#include "workbench/DataFilePlayback.h"

#include "analyzer/Serialfunctions.h"

void PlayDataRecord(const TDataFileRecord& Record, TPlayedLines& Lines, TPlaybackLink& Link)
{
    switch (Record.RecordType) {
    case drtComments:
        for (int i = 0; i < 4; ++i)
            Lines.SetEventLine(1 + i, GetRecordField(Record.Payload, i));
        Lines.UpdateEvents();
        break;
    case drtNotes:
        for (int i = 0; i < 4; ++i)
            Lines.SetFileInfoLine(4 + i, GetRecordField(Record.Payload, i));
        Lines.UpdateFileInfo();
        break;
    case drtInvestigator:
        Lines.SetFileInfoLine(3, GetRecordField(Record.Payload, 0));
        Lines.UpdateFileInfo();
        break;
    case drtSubject:
        Lines.SetFileInfoLine(2, GetRecordField(Record.Payload, 0));
        Lines.UpdateFileInfo();
        break;
    // The kind is switched before decoding and is not switched back. Later 'p' records therefore
    // also decode with old-firmware scaling until the link's kind is changed again.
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
        Lines.SetEventLine(0, Time);
        Lines.SetEventLine(1, "Time Stamp");
        Lines.UpdateEvents();
        if (Link.PlaybackStarted()) {
            Lines.SetFileInfoLine(1, Time);
            Lines.UpdateFileInfo();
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
