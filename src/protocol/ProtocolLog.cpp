#include "ProtocolLog.h"

Q_LOGGING_CATEGORY(lcProtocol, "lumora.protocol", QtInfoMsg)
