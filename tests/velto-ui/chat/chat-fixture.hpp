#pragma once
// The chat's cases: the front end's application with the page engine's
// arguments and the shipped English texts, the real channel store and
// platform core, the chat pages' settings, and waits sped up.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariantMap>

#include <vector>

namespace chat_test {

// A platform of a service type only, for the active lists.
class TypedPlatform : public VTOPlatformBase {
public:
	explicit TypedPlatform(int type) : type(type) {}
	int getServiceType() const override { return type; }
	int type;
};

class ChatTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A selected channel of the store, as its record holds it; answers its UUID.
	QString addChannel(const QString &platform, int dataType = 1, const QVariantMap &extra = {});
	void setSelected(const QString &uuid, bool selected);
	// The page events the studio dispatched, as (event, text).
	std::vector<std::pair<QString, QString>> pageEvents;

	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
	vto::test::ShippedTexts texts;
	int order = 0;
	int sink = 0;
};

} // namespace chat_test
