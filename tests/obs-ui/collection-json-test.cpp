// The quick collection reader against libobs' own: the same data wherever
// it reads a text, and no data wherever libobs refuses one.

#include "collection-json.hpp"
#include "scene-collection-file.hpp"

#include <harness/test-env.h>

#include <obs.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// libobs' own JSON of the data: keys sorted, integers and reals told apart.
std::string json_of(obs_data_t *data)
{
	const char *json = data ? obs_data_get_json(data) : nullptr;
	return json ? json : "<none>";
}

std::string libobs_reading(const std::string &text)
{
	OBSDataAutoRelease data = obs_data_create_from_json(text.c_str());
	return json_of(data);
}

std::string quick_reading(const std::string &text)
{
	OBSDataAutoRelease data = collection_json_to_data(text);
	return json_of(data);
}

std::string many_keys(int count, bool repeatLast)
{
	std::string text = "{";
	for (int i = 0; i < count; ++i)
		text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
	text += repeatLast ? "\"key" + std::to_string(count - 1) + "\":0}" : "\"last\":true}";
	return text;
}

TEST(CollectionJson, ReadsWhatLibobsReadsIntoTheSameData)
{
	const std::vector<std::string> texts = {
		R"({})",
		" \n\t{\"a\":[]}\r\n ",
		R"({"name":"Stage","sources":[{"id":"scene","settings":{"items":[{"pos":{"x":1.5,"y":-2.0}}]}}]})",
		R"({"int":7,"neg":-12,"zero":-0,"real":1.0,"negzero":-0.0,"exp":1e2,"Exp":1E+2,"small":1.5e-3})",
		R"({"max":9223372036854775807,"min":-9223372036854775808,"tenth":0.1,"big":1.7976931348623157e308})",
		R"({"yes":true,"no":false,"gone":null,"kept":1})",
		R"({"objects":[{"x":1},{},{"z":{"w":[]}}]})",
		R"({"esc":"\"\\\/\b\f\n\r\t","u":"\u00e9\u4e2d\ud83d\ude00\u001f"})",
		"{\"raw\":\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf\"}",
		R"({"":"empty key","a b":"space","deep":{"a":{"b":{"c":{"d":[{"e":[{"f":1}]}]}}}}})",
		R"({"same":{"k":1},"other":{"k":2},"list":[{"k":1},{"k":1}]})",
		many_keys(40, false),
		// Plain strings and strings with escapes, each way round and next
		// to one another, with keys after them.
		R"({"a":"","b":"plain","c":"x\ny","d":"\tlead","e":"tail\\","f":"back to plain"})",
		R"({"s":"one","o":{"s":"two","t":"th\u00e9ree"},"l":[{"s":"four"},{"s":"fi\"ve\""}],"k":"six"})",
	};
	for (const std::string &text : texts) {
		SCOPED_TRACE(text);
		const std::string expected = libobs_reading(text);
		ASSERT_NE(expected, "<none>") << "a text libobs reads";
		EXPECT_EQ(quick_reading(text), expected);
	}
}

// The text handed in is read, never written: the same text read twice
// gives the same data, and is left as it was.
TEST(CollectionJson, LeavesTheTextItReadsAsItWas)
{
	const std::string text = R"({"name":"Stage","list":[{"id":"a","v":"x\ny"}],"n":3})";
	const std::string before = text;
	const std::string first = quick_reading(text);
	EXPECT_EQ(text, before);
	EXPECT_EQ(quick_reading(text), first);
	EXPECT_EQ(first, libobs_reading(before));
}

TEST(CollectionJson, RefusesWhatLibobsRefuses)
{
	const std::vector<std::string> texts = {
		R"({"a":1,"a":2})",
		R"({"a":null,"a":1})",
		R"({"ab":1,"a\u0062":2})",
		R"({"outer":{"a":1,"b":{},"a":"x"}})",
		many_keys(40, true),
		R"({"a":1,})",
		R"({"a":[1,]})",
		R"({"a":01})",
		R"({"a":-01})",
		R"({"a":1.})",
		R"({"a":.5})",
		R"({"a":+1})",
		R"({"a":1e})",
		R"({"a":-})",
		R"({"a":99999999999999999999})",
		R"({"a":1e400})",
		R"({"a":"\u0000"})",
		R"({"a":"\ud83d"})",
		R"({"a":"\ude00"})",
		R"({"a":"\ud83d\u0041"})",
		R"({"a":"\x"})",
		R"({"a":"\u12G4"})",
		"{\"a\":\"\t\"}",
		"{\"a\":\"\xc0\x80\"}",
		"{\"a\":\"\xe0\x80\x80\"}",
		"{\"a\":\"\xed\xa0\x80\"}",
		"{\"a\":\"\xf4\x90\x80\x80\"}",
		"{\"a\":\"\xc3\"}",
		"{\"a\":\"\x80\"}",
		R"({"a":1} x)",
		R"({"a":1}{})",
		R"({"a":"open)",
		R"({"a" 1})",
		R"({'a':1})",
		R"({"a":NaN})",
		R"({"a":tru})",
		R"({"a":truex})",
		R"({"a":[{"b":1})",
	};
	for (const std::string &text : texts) {
		SCOPED_TRACE(text);
		ASSERT_EQ(libobs_reading(text), "<none>") << "a text libobs refuses";
		EXPECT_EQ(quick_reading(text), "<none>");
	}
}

// What libobs reads but never writes is left to it.
TEST(CollectionJson, LeavesToLibobsWhatItNeverWrites)
{
	std::string deep;
	for (int i = 0; i < 200; ++i)
		deep += "{\"a\":";
	deep += "1";
	deep += std::string(200, '}');
	const std::vector<std::string> texts = {
		deep,
		R"({"mixed":[1,{"x":1},"s",null,[2,{"y":2}],true]})",
		R"({"escaped\u0041key":1})",
		many_keys(600, false),
	};
	for (const std::string &text : texts) {
		SCOPED_TRACE(text.substr(0, 60));
		ASSERT_NE(libobs_reading(text), "<none>");
		EXPECT_EQ(quick_reading(text), "<none>");
	}
}

TEST(CollectionJson, ReadsACollectionFileAsLibobsDoes)
{
	const QByteArray file = vto::test::readFile(vto::test::sourcePath(OBSUI_NEWER_COLLECTION));
	ASSERT_FALSE(file.isEmpty());
	const std::string text = file.toStdString();
	const std::string expected = libobs_reading(text);
	ASSERT_NE(expected, "<none>");
	EXPECT_EQ(quick_reading(text), expected);
}

// A collection as libobs writes it, with every kind of value a source keeps.
TEST(CollectionJson, ReadsWhatLibobsWritesBack)
{
	OBSDataAutoRelease collection = obs_data_create();
	OBSDataArrayAutoRelease sources = obs_data_array_create();
	for (int i = 0; i < 50; ++i) {
		OBSDataAutoRelease source = obs_data_create();
		obs_data_set_string(source, "name",
				    ("Scène \"" + std::to_string(i) + "\"\n\t/\\ \xe4\xb8\xad").c_str());
		obs_data_set_int(source, "flags", i * 1000003LL - 25000000LL);
		obs_data_set_double(source, "volume", 1.0 / (i + 3));
		obs_data_set_bool(source, "muted", i % 2 == 0);
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_double(settings, "whole", double(i));
		obs_data_set_string(settings, "control", "\x01\x1f");
		OBSDataArrayAutoRelease items = obs_data_array_create();
		for (int j = 0; j < 3; ++j) {
			OBSDataAutoRelease item = obs_data_create();
			obs_data_set_int(item, "id", j);
			OBSDataAutoRelease pos = obs_data_create();
			obs_data_set_double(pos, "x", j * 0.25 - 7e-10);
			obs_data_set_obj(item, "pos", pos);
			obs_data_array_push_back(items, item);
		}
		obs_data_set_array(settings, "items", items);
		obs_data_set_obj(source, "settings", settings);
		obs_data_array_push_back(sources, source);
	}
	obs_data_set_array(collection, "sources", sources);
	// Its compact text, and the file its safe save writes.
	const std::string file = (vto::test::makeTempDir("collection-json") + "/written.json").toStdString();
	ASSERT_TRUE(obs_data_save_json_safe(collection, file.c_str(), "tmp", "bak"));
	const std::string written = vto::test::readFile(QString::fromStdString(file)).toStdString();
	ASSERT_FALSE(written.empty());
	for (const std::string &text : {std::string(obs_data_get_json(collection)), written}) {
		const std::string expected = libobs_reading(text);
		ASSERT_EQ(expected, json_of(collection));
		EXPECT_EQ(quick_reading(text), expected);
	}
}

} // namespace

namespace {

std::string object_of_keys(int count)
{
	std::string text = "{";
	for (int i = 0; i < count; ++i)
		text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
	return text + "}";
}

std::string sources_of(int objects, int keys)
{
	std::string text = "{\"sources\":[";
	for (int i = 0; i < objects; ++i)
		text += (i ? "," : "") + object_of_keys(keys);
	return text + "]}";
}

} // namespace

// libobs walks an object's members for every key it sets: 100,000 keys in
// one object of a 1 MB file held a load for two minutes.
TEST(CollectionJson, RefusesObjectsTooLargeForLibobsToBuild)
{
	std::string colons = "{\"text\":\"";
	for (int i = 0; i < 100000; ++i)
		colons += "\\\"k\\\":1,";
	colons += "\"}";
	const struct {
		const char *what;
		std::string text;
		bool read;
	} cases[] = {
		{"the hotkeys of a scene of 1,000 items", sources_of(1, 2000), true},
		{"20 sources of 1,500 keys", sources_of(20, 1500), true},
		{"one object of 9,000 keys", object_of_keys(9000), false},
		{"40 sources of 1,500 keys", sources_of(40, 1500), false},
		{"20,000 small sources", sources_of(20000, 3), true},
		{"keys written inside a string", colons, true},
		{"one object of 20,000 keys, cut short", object_of_keys(20000).substr(0, 150000), false},
		// Deeper than libobs reads: no counter for each of 100,000 levels.
		{"an open bracket 100,000 times", "{\"a\":" + std::string(100000, '['), false},
		{"the same, each closed", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(collection_json_is_bounded(c.text), c.read);
		OBSDataAutoRelease data = collection_from_text(c.text);
		EXPECT_EQ(data != nullptr, c.read);
	}
}
