// The studio's property kinds over libobs 29's property lists, and finding a
// source by an address.

#include "properties-fixture.hpp"

#include <host-api/source-lookup.h>
#include <libobs-vto/property-kinds.h>

#include <sys/mman.h>

#include <set>

namespace obsui_test {
namespace {

// Checks how the studio's own property kinds are laid over plain libobs properties, and how a
// source is found from a bare address. Kinds, flags, placeholders and length limits live in
// records kept for a property list, and the tests follow these from their making through the
// removal of a property to the end of the list. The record count is not tied to one list, so it is
// compared with an earlier reading and not with zero. Pages that fault on any access show which
// pointers are never followed.
class PropertyKindsTest : public PropertiesTest {};

TEST_F(PropertyKindsTest, EveryKindRidesOnAnInformationTextAndAnswersItsKind)
{
	obs_properties_t *props = everyTypeAndKind();
	std::set<int> kinds;
	int standard = 0;
	for (obs_property_t *p = obs_properties_first(props); p; obs_property_next(&p)) {
		const int type = vto_property_get_type(p);
		// The name of such a property ends in its kind as a decimal number: 0x6AF80001 is named
		// "kind_1794637825". That lets each one be checked against its own name without a table.
		if (std::string(obs_property_name(p)).rfind("kind_", 0) == 0) {
			EXPECT_EQ(obs_property_get_type(p), OBS_PROPERTY_TEXT) << obs_property_name(p);
			EXPECT_EQ(obs_property_text_type(p), OBS_TEXT_INFO);
			EXPECT_EQ(std::string("kind_") + std::to_string(type), obs_property_name(p));
			kinds.insert(type);
		} else {
			EXPECT_EQ(type, int(obs_property_get_type(p))) << obs_property_name(p);
			++standard;
		}
	}
	// 0x6AF80001 to 0x6AF80028 without 0x6AF8001F.
	EXPECT_EQ(kinds.size(), 39u);
	// 0x01 to 0x28 are 40 values, and one is left out, which makes 39. With the size, both ends
	// and the gap checked, no other value in between can be missing.
	EXPECT_EQ(*kinds.begin(), 0x6AF80001);
	EXPECT_EQ(*kinds.rbegin(), 0x6AF80028);
	EXPECT_EQ(kinds.count(0x6AF8001F), 0u);
	EXPECT_EQ(standard, 13);
	obs_properties_destroy(props);
}

TEST_F(PropertyKindsTest, DestroyingTheListDropsItsRecords)
{
	const int before = vto_property_record_count();
	obs_properties_t *props = obs_properties_create();
	obs_property_t *text = obs_properties_add_text(props, "name", "Name", OBS_TEXT_DEFAULT);
	ASSERT_TRUE(vto_property_set_length_limit(props, text, 10));
	ASSERT_TRUE(vto_property_set_placeholder(props, text, "Your name"));
	ASSERT_TRUE(vto_property_set_flags(props, text, VTO_PROPERTY_FLAG_NO_LABEL | VTO_PROPERTY_FLAG_SUB_LABEL));
	ASSERT_NE(vto_properties_add_kind(props, "line", "", VTO_PROPERTY_LINE), nullptr);
	EXPECT_EQ(vto_property_get_length_limit(text), 10);
	EXPECT_STREQ(vto_property_get_placeholder(text), "Your name");
	EXPECT_EQ(vto_property_get_flags(text), 0x06u);
	// One record for the text, shared by its limit, placeholder and flags, and one for the line.
	EXPECT_EQ(vto_property_record_count(), before + 2);
	obs_properties_destroy(props);
	EXPECT_EQ(vto_property_record_count(), before);
}

TEST_F(PropertyKindsTest, PropertiesWithoutRecordsAnswerTheirOwnType)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *number = obs_properties_add_int(props, "n", "N", 0, 9, 1);
	EXPECT_EQ(vto_property_get_type(number), OBS_PROPERTY_INT);
	// Without a record the getters fall back to 0 or null, and a null property answers as invalid.
	EXPECT_EQ(vto_property_get_flags(number), 0u);
	EXPECT_EQ(vto_property_get_placeholder(number), nullptr);
	EXPECT_EQ(vto_property_get_length_limit(number), 0);
	EXPECT_EQ(vto_property_get_type(nullptr), OBS_PROPERTY_INVALID);
	// A value that is no kind is refused.
	EXPECT_EQ(vto_properties_add_kind(props, "odd", "", 0x6AF8001F), nullptr);
	// The refusal must come before anything is added, so no property of that name may be left in
	// the list.
	EXPECT_EQ(obs_properties_get(props, "odd"), nullptr);
	obs_properties_destroy(props);
}

TEST_F(PropertyKindsTest, AListWhoseParamIsItsOwnersGetsNoRecordsAndItsParamIsNeverRead)
{
	// Any read of this page faults.
	void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(page, MAP_FAILED);
	static int destroyed = 0;
	// The counter is static because the destroy callback is a plain function and cannot capture a
	// local. It is set back here for a repeated run in the same process.
	destroyed = 0;
	// The list's single param slot is taken by the test's own pointer and destroy callback.
	// Records cannot be attached then, so the setters answer false and adding a kind gives null.
	obs_properties_t *props = obs_properties_create_param(page, [](void *) { ++destroyed; });
	obs_property_t *text = obs_properties_add_text(props, "t", "T", OBS_TEXT_DEFAULT);
	PropertyLog log;
	const int before = vto_property_record_count();
	EXPECT_FALSE(vto_property_set_flags(props, text, VTO_PROPERTY_FLAG_NO_LABEL));
	EXPECT_FALSE(vto_property_set_length_limit(props, text, 3));
	EXPECT_EQ(vto_properties_add_kind(props, "k", "", VTO_PROPERTY_TIPS), nullptr);
	EXPECT_EQ(obs_properties_get(props, "k"), nullptr);
	EXPECT_EQ(vto_property_get_flags(text), 0u);
	EXPECT_EQ(vto_property_record_count(), before);
	// The refused calls must not have replaced the owner's pointer, and its destroy callback must
	// still run exactly once.
	EXPECT_EQ(obs_properties_get_param(props), page);
	obs_properties_destroy(props);
	EXPECT_EQ(destroyed, 1);
	munmap(page, 4096);
}

TEST_F(PropertyKindsTest, ARemovedPropertysRecordIsNotInherited)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *gone = vto_properties_add_kind(props, "gone", "", VTO_PROPERTY_SWITCH);
	ASSERT_NE(gone, nullptr);
	ASSERT_TRUE(vto_property_set_flags(props, gone, VTO_PROPERTY_FLAG_LISTEN));
	const int before = vto_property_record_count();
	// This frees the property, so from here on "gone" is an address with nothing behind it.
	obs_properties_remove_by_name(props, "gone");
	// The address is only compared: a later property there starts clean.
	EXPECT_EQ(vto_property_get_flags(gone), 0u);
	EXPECT_EQ(vto_property_record_count(), before - 1);
	// The new property may land on the freed address. It is an information text, the very type the
	// kinds ride on, so an inherited record would make it answer as a switch.
	obs_property_t *next = obs_properties_add_text(props, "next", "Next", OBS_TEXT_INFO);
	EXPECT_EQ(vto_property_get_type(next), OBS_PROPERTY_TEXT);
	obs_properties_destroy(props);
}

TEST_F(PropertyKindsTest, FindsEverySourceByAddressAndNoOther)
{
	OBSSourceAutoRelease input = makeSource("vto_props_test_source", "input");
	// A private source and a scene stand beside the ordinary input, so a lookup that covers only
	// one sort of source fails here.
	OBSSourceAutoRelease hidden = obs_source_create_private("vto_props_test_source", "hidden", nullptr);
	OBSSourceAutoRelease scene = obs_source_create("scene", "scene", nullptr, nullptr);
	for (obs_source_t *source : {input.Get(), hidden.Get(), scene.Get()}) {
		// The lookup hands back a reference of its own, which the holder releases at the end of
		// each round.
		OBSSourceAutoRelease found = vto_get_source_by_pointer_address(source);
		EXPECT_EQ(found.Get(), source) << obs_source_get_name(source);
	}
	// Addresses that are no source: never followed.
	void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(page, MAP_FAILED);
	EXPECT_EQ(vto_get_source_by_pointer_address(page), nullptr);
	EXPECT_EQ(vto_get_source_by_pointer_address(nullptr), nullptr);
	munmap(page, 4096);
	// This address can be read but belongs to a property list, so it must be turned down for not
	// being a source and not for being unreadable.
	obs_properties_t *props = obs_properties_create();
	EXPECT_EQ(vto_get_source_by_pointer_address(props), nullptr);
	obs_properties_destroy(props);
}

} // namespace
} // namespace obsui_test
