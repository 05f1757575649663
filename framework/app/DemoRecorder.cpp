#include "app/DemoRecorder.h"

#include "core/Buffer.h"

namespace Lumo {

void DemoRecorder::PutLongHeader(int command)
{
    demoStream->PutBits(0, 1);
    demoStream->PutBits(static_cast<uint32_t>(command), 5);
}

void DemoRecorder::PutShortHeader(int subKind)
{
    demoStream->PutBits(1, 1);
    demoStream->PutBits(static_cast<uint32_t>(subKind), 1);
}

bool DemoRecorder::StreamAtEnd() const
{
    // The shortest event takes 10 bits; fewer left are the last byte's padding.
    return static_cast<int64_t>(demoStream->data.size()) * 8 - demoStream->readPos < 10;
}

}  // namespace Lumo
