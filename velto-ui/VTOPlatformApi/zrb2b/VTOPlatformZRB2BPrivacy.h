#pragma once
// The cloud B2B service's privacy levels as its server sends them, with the
// texts the channel tiles show for them.

#include <QString>

#include <utility>
#include <vector>

// (server value, display text); the texts are those of the language in use
// at the first call.
const std::vector<std::pair<QString, QString>> &zrb2bPrivacyList();
