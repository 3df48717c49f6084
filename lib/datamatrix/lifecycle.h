// Creation and destruction of Data Matrix decoders and option sets.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// The option record after sanitising (the caller's record is not changed).
DmOptions SanitiseOptions(const DmOptions& options);

DmDecoder* ConnectDecoder(int maxHeight, int maxWidth);
void DisconnectDecoder(DmDecoder** handle);
// `limitRegistry`: refuse (null) when 32 sets are already registered, as
// the separate-argument form does; otherwise the registry grows.
DmOptionSet* CreateOptionSet(DmDecoder* decoder, const DmOptions& options, bool limitRegistry);
void DeleteOptionSet(DmOptionSet** handle);

}  // namespace symdec::dm
