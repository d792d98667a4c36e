// The shopping-live client's lenient text reader: each JSON type of a reply
// as the service's ids and names are read.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace shopping_live_json_test {
namespace {

// The json text is pasted into the document as it stands, so a string value must bring its own
// quotes: "42" in quotes is text, 42 without them a number.
struct TextCase {
	const char *name;
	const char *json; // the value under "k"; empty: no key
	const char *expected;
};

class ShoppingLiveJsonString : public testing::TestWithParam<TextCase> {};

TEST_P(ShoppingLiveJsonString, ReadsEachTypeAsText)
{
	const TextCase &c = GetParam();
	// The value 42 gives {"k":42}. An empty json gives an object with another key, so the lookup
	// misses in an object that is not empty.
	const QByteArray document = *c.json ? QByteArray("{\"k\":") + c.json + "}" : QByteArray("{\"other\":1}");
	QJsonParseError error;
	const QJsonObject object = QJsonDocument::fromJson(document, &error).object();
	// A document that fails to parse yields an empty object, and its lookup would return the
	// default. Without this check a mistyped case expecting "dflt" would pass unnoticed.
	ASSERT_EQ(error.error, QJsonParseError::NoError) << document.toStdString();
	// A number keeps six significant digits: 123456 stays whole, while 1234567 becomes
	// 1.23457e+06. A long id therefore survives only when the reply sends it as text. Null, arrays
	// and objects count as missing and give the default.
	EXPECT_EQ(VTOTorvuShoppingLIVEAPI::json_string_value(object, "k", "dflt").toStdString(), c.expected);
}

// The numbers' texts are those of C's printf("%g").
INSTANTIATE_TEST_SUITE_P(Cases, ShoppingLiveJsonString,
			 testing::Values(TextCase{"Text", R"("Star Harbor")", "Star Harbor"},
					 TextCase{"EmptyText", R"("")", ""},
					 TextCase{"NumericText", R"("1234567890123")", "1234567890123"},
					 TextCase{"SmallInteger", "42", "42"},
					 TextCase{"SixDigits", "123456", "123456"},
					 TextCase{"SevenDigitsRound", "1234567", "1.23457e+06"},
					 TextCase{"LongId", "1234567890123", "1.23457e+12"},
					 TextCase{"Fraction", "0.5", "0.5"}, TextCase{"Negative", "-3.25", "-3.25"},
					 TextCase{"Tiny", "0.0000123", "1.23e-05"}, TextCase{"Zero", "0", "0"},
					 TextCase{"True", "true", "true"}, TextCase{"False", "false", "false"},
					 TextCase{"Null", "null", "dflt"}, TextCase{"Array", R"(["a"])", "dflt"},
					 TextCase{"Object", R"({"a":"b"})", "dflt"}, TextCase{"Missing", "", "dflt"}),
			 [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST(ShoppingLiveJsonStringDefault, IsEmptyWhenNotGiven)
{
	// The array cannot be read as text, so the default is returned, here the one of the omitted
	// argument.
	EXPECT_EQ(VTOTorvuShoppingLIVEAPI::json_string_value(QJsonObject{{"k", QJsonArray{}}}, "k"), QString());
}

} // namespace
} // namespace shopping_live_json_test
