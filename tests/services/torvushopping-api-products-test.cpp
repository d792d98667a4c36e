// The live-commerce client's catalogue calls against the route fake: what
// each search sends, how the paged replies are read, the product by page
// address and by numbers (with the paged form of a broadcast's list), the
// stores of a SELECTIVE account and the category tree.

#include "torvushopping-api-fixture.hpp"

#include "fake-torvushopping-live.h"
#include "journal-records.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QJsonArray>

#include <optional>

using API = VTOTorvuShoppingLIVEAPI;
using ProductInfo = API::ProductInfo;
using vto::services::ShoppingFault;
using vto::services::ShoppingSeenRequest;

namespace torvushopping_test {
namespace {

// One answer of a search callback, kept so that a test can check it after the wait. The page
// starts at -1, a value that none of the cases expects, so a callback that left it alone would
// show.
struct PageAnswer {
	bool ok = false;
	QList<ProductInfo> products;
	bool hasMore = false;
	int page = -1;
};

// One answer of the paged by-number call: the fixed products and the rest come as two lists, and
// the key names the whole list that was asked for, not the page.
struct PagedAnswer {
	bool ok = false;
	bool hasMore = false;
	VTOProductType type = VTOProductMain;
	QList<ProductInfo> represent;
	QList<ProductInfo> other;
	QString key;
};

QList<qint64> numbersOf(const QList<ProductInfo> &products)
{
	QList<qint64> numbers;
	for (const ProductInfo &p : products)
		numbers << p.productNo;
	return numbers;
}

// The smallest product the tests need. It has no attachmentType, so the reader leaves it on the
// main list unless the call under test changes that.
QJsonObject productObject(qint64 number)
{
	return {{"productNo", number},
		{"productName", QStringLiteral("Item %1").arg(number)},
		{"productStatus", "SALE"}};
}

class TorvuShoppingProductsTest : public TorvuShoppingApiTest {
protected:
	// The fake has to run before its settings text is taken, and the settings file has to be in
	// use before a test makes its first call. A failed ASSERT here makes gtest skip the test body.
	void SetUp() override
	{
		TorvuShoppingApiTest::SetUp();
		ASSERT_TRUE(shop.start());
		const QString path = vto::test::makeTempDir("shop-settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, shop.settingsText()));
		vto::settings::useFile(path);
	}
	// The base goes down while the fake still runs, the reverse of the order in SetUp.
	void TearDown() override
	{
		TorvuShoppingApiTest::TearDown();
		shop.stop();
	}

	// Turns the callback into a return value. The callback shares ownership of the answer, so one
	// that comes after the wait has ended still writes to live memory and not to a dead stack
	// frame.
	std::optional<PageAnswer> storeSearch(const QString &name, int page, int pageSize,
					      const QString &channel = QStringLiteral("500123"))
	{
		auto answer = std::make_shared<std::optional<PageAnswer>>();
		API::storeChannelProductSearch(
			platform.get(), channel, name, page, pageSize,
			[answer](bool ok, const QList<ProductInfo> &products, bool hasMore, int p) {
				*answer = PageAnswer{ok, products, hasMore, p};
			},
			&receiver, {});
		// The result of the wait is not looked at: an optional that is still empty tells the
		// caller that no answer came.
		waitFor([answer] { return answer->has_value(); });
		return *answer;
	}
	// The tag search in the same form as storeSearch, so that one table of cases can drive both.
	std::optional<PageAnswer> tagSearch(const QString &query, int page, int pageSize)
	{
		auto answer = std::make_shared<std::optional<PageAnswer>>();
		API::productSearchByTag(platform.get(), query, page, pageSize,
					[answer](bool ok, const QList<ProductInfo> &products, bool hasMore, int p) {
						*answer = PageAnswer{ok, products, hasMore, p};
					},
					&receiver, {});
		waitFor([answer] { return answer->has_value(); });
		return *answer;
	}
	// The answers of one paged by-number call; none when it sent nothing.
	std::shared_ptr<QList<PagedAnswer>> paged(int page, int pageSize, const QList<qint64> &represent,
						  const QList<qint64> &other, const QList<qint64> &introducing,
						  vto::http::Request *sent = nullptr)
	{
		// A list and not an optional: a test can tell no answer from one answer, and the caller
		// may go on waiting after this helper has returned.
		auto answers = std::make_shared<QList<PagedAnswer>>();
		const vto::http::Request request = API::productSearchByProductNos(
			platform.get(), page, pageSize, VTOProductSub, represent, other, introducing,
			[answers](bool ok, bool hasMore, VTOProductType type, const QList<ProductInfo> &r,
				  const QList<ProductInfo> &o, const QString &key) {
				answers->append(PagedAnswer{ok, hasMore, type, r, o, key});
			},
			&receiver, {});
		if (sent)
			*sent = request;
		return answers;
	}
	// Compares the whole path, so searches, by-address lookups and store lists, which have longer
	// paths, are not counted.
	QList<ShoppingSeenRequest> byNosRequests() const
	{
		QList<ShoppingSeenRequest> out;
		for (const ShoppingSeenRequest &r : shop.seen())
			if (r.path == QLatin1String("/v1/products"))
				out << r;
		return out;
	}

	vto::services::FakeShoppingLive shop;
};

TEST_F(TorvuShoppingProductsTest, SearchTextsReachTheServiceAsTypedAndEmptyNamesAreLeftOut)
{
	// The 45 products give two full pages of 20 and a last one of 5, which the end of this test
	// reads back.
	vto::services::shopping_products_fixture(shop, 45);
	const struct {
		const char *name;
		QString text;
	} cases[] = {
		{"empty", ""},
		{"space and ampersand", "a b&c"},
		{"Korean", QStringLiteral("한국 상품")},
	};
	for (const auto &c : cases) {
		// Forgets the requests of the case before, so that value(0) below is the request of this
		// case. If none was sent, value(0) gives a default record and the checks fail without an
		// index out of range.
		shop.clearSeen();
		ASSERT_TRUE(storeSearch(c.text, 1, 20).has_value()) << c.name;
		const ShoppingSeenRequest seen = shop.seenOf("GET", "/v1/stores/500123/products").value(0);
		QStringList keys;
		for (const auto &[key, value] : seen.query.queryItems())
			keys << key;
		// Sorted because the order of the query items does not matter, only which keys are there.
		keys.sort();
		if (c.text.isEmpty()) {
			// An empty name leaves the key out altogether; a productName with an empty value would
			// show up here as a third key.
			EXPECT_EQ(keys, (QStringList{"page", "pageSize"})) << c.name;
		} else {
			EXPECT_EQ(keys, (QStringList{"page", "pageSize", "productName"})) << c.name;
			// Decoded, the text must be what was typed. An ampersand sent raw would end the value
			// at "a b" and start a new item named "c", which the list of keys above would show as
			// well.
			EXPECT_EQ(seen.query.queryItemValue("productName", QUrl::FullyDecoded), c.text) << c.name;
			// Encoded once: a second pass would leave "%25" in the address.
			EXPECT_FALSE(seen.query.query(QUrl::FullyEncoded).contains("%25")) << c.name;
		}
		EXPECT_EQ(seen.query.queryItemValue("page"), "1") << c.name;
		EXPECT_EQ(seen.query.queryItemValue("pageSize"), "20") << c.name;
		EXPECT_EQ(seen.headers.value("x-live-commerce-auth"), k_token.toUtf8()) << c.name;

		shop.clearSeen();
		ASSERT_TRUE(tagSearch(c.text, 2, 10).has_value()) << c.name;
		const ShoppingSeenRequest tag = shop.seenOf("GET", "/v1/products/search").value(0);
		// For the empty text this holds both for an empty query item and for none, since
		// queryItemValue returns an empty string in either case.
		EXPECT_EQ(tag.query.queryItemValue("query", QUrl::FullyDecoded), c.text) << c.name;
		EXPECT_EQ(tag.query.queryItemValue("page"), "2") << c.name;
	}
	// A channel number from the service's data fills its one path segment only.
	shop.clearSeen();
	// Pasted in raw, this number would make the path /v1/stores/500123/products with page=9 as its
	// query, and the "#" would turn the rest into a fragment. Kept to one segment it names no
	// known store, so the call fails and the real store's path is not seen.
	const std::optional<PageAnswer> crafted = storeSearch("", 1, 20, "500123/products?page=9#");
	ASSERT_TRUE(crafted.has_value());
	EXPECT_FALSE(crafted->ok);
	EXPECT_TRUE(shop.seenOf("GET", "/v1/stores/500123/products").isEmpty());

	// The fake's own paging of its 45 products, read back.
	const std::optional<PageAnswer> last = storeSearch("", 3, 20);
	ASSERT_TRUE(last.has_value());
	EXPECT_TRUE(last->ok);
	// Page 3 of 20 starts after 40 products, so 1041 to 1045 are left. Since 3 * 20 = 60 is not
	// below 45, nothing follows.
	EXPECT_EQ(numbersOf(last->products), (QList<qint64>{1041, 1042, 1043, 1044, 1045}));
	EXPECT_FALSE(last->hasMore);
	EXPECT_EQ(last->page, 3);
}

TEST_F(TorvuShoppingProductsTest, PagedRepliesTellWhetherMoreFollow)
{
	// Each reply carries the same twenty products, so the outcome can depend only on its page and
	// totalCount.
	QJsonArray twenty;
	for (int i = 1; i <= 20; ++i)
		twenty.append(productObject(i));
	// More follow when the page, taken as at least 1, times the page size of 20 is below the
	// total: page 2 gives 40 < 45 but not 40 < 40, and page 0 counts as 1, giving 20 < 45 but not
	// 20 < 20. The page handed to the callback stays as read, so a 0 is reported as 0.
	const struct {
		const char *name;
		QJsonValue page;
		int total;
		bool hasMore;
		int readPage;
	} cases[] = {
		{"page 2 of 45", 2, 45, true, 2},
		{"page 2 of 40", 2, 40, false, 2},
		{"page 0 counts as 1", 0, 45, true, 0},
		{"page 0 of 20", 0, 20, false, 0},
		{"no page counts as 1", QJsonValue::Undefined, 21, true, 0},
		{"page as text", "3", 61, true, 3},
		{"page as text, last", "3", 60, false, 3},
		{"page true reads 1", true, 21, true, 1},
	};
	for (const auto &c : cases) {
		QJsonObject reply{{"list", twenty}, {"totalCount", c.total}};
		// An undefined page stands for a reply without the key, which must read like page 0.
		if (!c.page.isUndefined())
			reply.insert("page", c.page);
		const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
		for (const char *route : {"store-products", "search"}) {
			// A fault with status 200 serves as a prepared successful reply, so the body is read
			// by the normal path.
			shop.fail(route, ShoppingFault{200, body, 1});
			// Both calls ask for page 1, while the table expects pages 0 to 3: the page reported
			// comes from the reply and not from the request.
			const std::optional<PageAnswer> answer = QLatin1String(route) == QLatin1String("search")
									 ? tagSearch("x", 1, 20)
									 : storeSearch("", 1, 20);
			ASSERT_TRUE(answer.has_value()) << c.name << " " << route;
			EXPECT_TRUE(answer->ok) << c.name << " " << route;
			EXPECT_EQ(answer->products.size(), 20) << c.name << " " << route;
			EXPECT_EQ(answer->hasMore, c.hasMore) << c.name << " " << route;
			EXPECT_EQ(answer->page, c.readPage) << c.name << " " << route;
		}
	}
	// A failed search is only ok = false: the frame shows no alert for it.
	shop.fail("store-products", ShoppingFault{500, R"({"errorCode":"X"})", 1});
	const std::optional<PageAnswer> failed = storeSearch("", 1, 20);
	ASSERT_TRUE(failed.has_value());
	EXPECT_FALSE(failed->ok);
	EXPECT_TRUE(failed->products.isEmpty());
	// A failure reports page 0, not the page that was asked for.
	EXPECT_EQ(failed->page, 0);
	EXPECT_TRUE(alerts.empty());
}

TEST_F(TorvuShoppingProductsTest, ProductByAddressIsFoundOnlyWithANumberOrTextNumber)
{
	// The call itself succeeds in each case; only found tells whether the reply named a product. A
	// productNo that is missing or null reads as 0 and counts as not found.
	const struct {
		const char *name;
		QByteArray body;
		bool found;
		qint64 number;
	} cases[] = {
		{"number as text", R"({"productNo":"12345","productName":"Pen"})", true, 12345},
		{"number", R"({"productNo":12345,"productName":"Pen"})", true, 12345},
		{"empty object", "{}", false, 0},
		{"null number", R"({"productNo":null})", false, 0},
	};
	for (const auto &c : cases) {
		shop.clearSeen();
		shop.fail("by-url", ShoppingFault{200, c.body, 1});
		auto answer = std::make_shared<std::optional<std::tuple<bool, bool, ProductInfo>>>();
		// The address has its own "?", "&" and a space. It must travel as one encoded value, or
		// "x" would become a parameter of the request and the url value would end at "id=7".
		API::productSearchByUrl(platform.get(), "https://shop.example/p?id=7&x=a b",
					[answer](bool ok, bool found, const ProductInfo &p) {
						*answer = std::tuple{ok, found, p};
					},
					&receiver, {});
		ASSERT_TRUE(waitFor([answer] { return answer->has_value(); })) << c.name;
		// The first star opens the shared pointer and the second the optional. The names refer
		// into that tuple, so answer has to outlive them.
		const auto &[ok, found, product] = **answer;
		EXPECT_TRUE(ok) << c.name;
		EXPECT_EQ(found, c.found) << c.name;
		EXPECT_EQ(product.productNo, c.number) << c.name;
		EXPECT_EQ(product.productName, c.found ? "Pen" : "") << c.name;
		EXPECT_EQ(shop.seenOf("GET", "/v1/products/by-url")
				  .value(0)
				  .query.queryItemValue("url", QUrl::FullyDecoded),
			  "https://shop.example/p?id=7&x=a b")
			<< c.name;
	}
}

TEST_F(TorvuShoppingProductsTest, ProductsByNumberComeInRequestOrderAndAreLoggedMasked)
{
	// The fake holds 3 before 1 and has no 2. The result 1, 3 therefore follows the request, and a
	// number without a product is skipped while the call stays ok, unlike in the paged form, where
	// it fails the page.
	shop.setProducts({productObject(3), productObject(1)});
	auto answer = std::make_shared<std::optional<std::pair<bool, QList<ProductInfo>>>>();
	API::productSearchByProductNos(platform.get(), VTOProductSub, QList<QString>{"1", "2", "3"},
				       [answer](bool ok, VTOProductType type, const QList<ProductInfo> &products) {
					       EXPECT_EQ(type, VTOProductSub);
					       *answer = std::pair{ok, products};
				       },
				       &receiver, {});
	ASSERT_TRUE(waitFor([answer] { return answer->has_value(); }));
	EXPECT_TRUE((*answer)->first);
	EXPECT_EQ(numbersOf((*answer)->second), (QList<qint64>{1, 3}));
	// The type is handed back, not applied.
	EXPECT_EQ((*answer)->second.value(0).productType, VTOProductMain);
	EXPECT_EQ(byNosRequests().value(0).query.queryItemValue("productNos", QUrl::FullyDecoded), "1,2,3");

	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	const std::string address = (shop.baseUrl() + "/v1/products").toStdString();
	// The log keeps the address and the count of numbers, one star for each, so three numbers read
	// "*,*,*".
	EXPECT_GE(vto::test::indexOfMessage(records, "GET " + address + "?productNos=*,*,*"), 0);
	// Looks through the whole journal and not just the request's own line, as another record could
	// carry the numbers too.
	for (const auto &record : records) {
		const std::string message = record.value("message", "");
		EXPECT_EQ(message.find("productNos=1"), std::string::npos) << message;
		EXPECT_EQ(message.find("productNos=1%2C2"), std::string::npos) << message;
	}
}

TEST_F(TorvuShoppingProductsTest, PagedByNumberFormCutsPagesUnderOneKey)
{
	QList<QJsonObject> products;
	for (qint64 n : {11, 22, 33, 44, 55})
		products << productObject(n);
	shop.setProducts(products);
	// The two lists are cut as one row, 11 22 33 44 55, with the fixed numbers first. A page may
	// therefore hold some of both.
	const QList<qint64> fixed{11, 22, 33}, other{44, 55};
	// Pages count from 0 here. With a size of 2, page 1 takes the places 2 and 3, which are 33
	// from the fixed list and 44 from the other, and more follow because 4 < 5. Page 2 has only 55
	// left and ends the list.
	const struct {
		int page;
		QList<qint64> asked;
		bool hasMore;
		QList<qint64> represent;
		QList<qint64> rest;
	} pages[] = {
		{0, {11, 22}, true, {11, 22}, {}},
		{1, {33, 44}, true, {33}, {44}},
		{2, {55}, false, {}, {55}},
	};
	for (const auto &p : pages) {
		shop.clearSeen();
		const auto answers = paged(p.page, 2, fixed, other, {});
		ASSERT_TRUE(waitFor([answers] { return !answers->isEmpty(); })) << p.page;
		const PagedAnswer a = answers->value(0);
		EXPECT_TRUE(a.ok) << p.page;
		EXPECT_EQ(a.hasMore, p.hasMore) << p.page;
		EXPECT_EQ(a.type, VTOProductSub) << p.page;
		EXPECT_EQ(numbersOf(a.represent), p.represent) << p.page;
		EXPECT_EQ(numbersOf(a.other), p.rest) << p.page;
		// The key is the same on each page, since it is made from the full lists; it ties an
		// answer to the list it belongs to.
		EXPECT_EQ(a.key, "11-22-33-44-55-") << p.page;
		for (const ProductInfo &r : a.represent) {
			// Unlike the unpaged call, this form does apply the type it was given: products that
			// came without an attachmentType leave as SUB.
			EXPECT_TRUE(r.represent);
			EXPECT_EQ(r.attachmentType, "SUB");
		}
		for (const ProductInfo &o : a.other) {
			EXPECT_FALSE(o.represent);
			EXPECT_EQ(o.productType, VTOProductSub);
		}
		QStringList asked;
		for (qint64 n : p.asked)
			asked << QString::number(n);
		EXPECT_EQ(byNosRequests().value(0).query.queryItemValue("productNos", QUrl::FullyDecoded),
			  asked.join(','))
			<< p.page;
	}
	// Each number is followed by a dash, the last one too, and the fixed numbers come before the
	// others.
	EXPECT_EQ(API::joinProductNos({11, 22}, {33}), "11-22-33-");

	// Beyond the end, or a page size of 0: nothing sent, nothing answered.
	shop.clearSeen();
	// Page 3 would start at place 3 * 2 = 6, past the five numbers.
	const auto beyond = paged(3, 2, fixed, other, {});
	const auto zero = paged(0, 0, fixed, other, {});
	// That nothing happens can only be shown after giving it time: the main thread's queue is
	// emptied first, then a real request goes out and back.
	ASSERT_TRUE(drainMainThread());
	storeSearch("", 1, 20); // a later request's answer: the empty pages had their chance
	EXPECT_TRUE(beyond->isEmpty());
	EXPECT_TRUE(zero->isEmpty());
	// The search just made has a path of its own, so it does not count here.
	EXPECT_TRUE(byNosRequests().isEmpty());

	// Fixed and introducing at once keeps both flags.
	const auto flagged = paged(0, 5, fixed, other, {22, 44});
	ASSERT_TRUE(waitFor([flagged] { return !flagged->isEmpty(); }));
	const PagedAnswer f = flagged->value(0);
	ASSERT_TRUE(f.ok);
	EXPECT_FALSE(f.hasMore);
	// The size has to be asserted before the elements are indexed below.
	ASSERT_EQ(f.represent.size(), 3);
	EXPECT_TRUE(f.represent[1].represent && f.represent[1].introducing);
	EXPECT_FALSE(f.represent[0].introducing);
	ASSERT_EQ(f.other.size(), 2);
	EXPECT_TRUE(f.other[0].introducing);
	EXPECT_FALSE(f.other[0].represent);

	// A product gone from the service fails its whole page.
	shop.hideProduct(33);
	const auto missing = paged(1, 2, fixed, other, {});
	ASSERT_TRUE(waitFor([missing] { return !missing->isEmpty(); }));
	EXPECT_FALSE(missing->value(0).ok);
	EXPECT_FALSE(missing->value(0).hasMore);
	EXPECT_TRUE(missing->value(0).represent.isEmpty());
	EXPECT_TRUE(missing->value(0).other.isEmpty());
	EXPECT_EQ(missing->value(0).key, "11-22-33-44-55-");
}

TEST_F(TorvuShoppingProductsTest, StoresAndCategoriesAreReadFromTheirReplies)
{
	// One store has its number as a JSON number, the other has none. They read as the texts
	// "500123" and "0", so a missing number does not drop the store from the list.
	shop.setStores(
		QJsonArray{QJsonObject{{"channelNo", 500123}, {"channelName", "Mina Store"}},
			   QJsonObject{{"channelName", "No Number"}, {"windowIconImageUrl", "https://i/1.png"}}});
	auto stores = std::make_shared<std::optional<std::pair<bool, QList<API::GetSelectiveAccountStore>>>>();
	API::getSelectiveAccountStores(platform.get(),
				       [stores](bool ok, const QList<API::GetSelectiveAccountStore> &list) {
					       *stores = std::pair{ok, list};
				       },
				       &receiver, {});
	ASSERT_TRUE(waitFor([stores] { return stores->has_value(); }));
	ASSERT_TRUE((*stores)->first);
	ASSERT_EQ((*stores)->second.size(), 2);
	EXPECT_EQ((*stores)->second[0].channelNo, "500123");
	EXPECT_EQ((*stores)->second[0].channelName, "Mina Store");
	EXPECT_EQ((*stores)->second[1].channelNo, "0");
	EXPECT_EQ((*stores)->second[1].windowIconImageUrl, "https://i/1.png");
	// The user-information address carries the account's cookie too.
	EXPECT_EQ(shop.seenOf("GET", "/v1/broadcaster").value(0).headers.value("cookie"), k_cookie.toUtf8());

	// The child sits inside its parent's "children", and the reply is read as that tree: one root,
	// with the second category below it.
	shop.setCategories(QJsonArray{QJsonObject{
		{"id", "10"},
		{"displayName", "Food"},
		{"children", QJsonArray{QJsonObject{{"id", "11"}, {"displayName", "Fruit"}, {"parentId", "10"}}}}}});
	auto categories =
		std::make_shared<std::optional<std::pair<VTOAPITorvuShoppingType, QList<API::LiveCategory>>>>();
	API::getCategoryList(platform.get(),
			     [categories](VTOAPITorvuShoppingType kind, const QList<API::LiveCategory> &list) {
				     *categories = std::pair{kind, list};
			     },
			     &receiver, {});
	ASSERT_TRUE(waitFor([categories] { return categories->has_value(); }));
	EXPECT_EQ((*categories)->first, VTOSuccess);
	ASSERT_EQ((*categories)->second.size(), 1);
	ASSERT_EQ((*categories)->second[0].children.size(), 1);
	EXPECT_EQ((*categories)->second[0].children[0].displayName, "Fruit");
	EXPECT_EQ((*categories)->second[0].children[0].parentId, "10");

	// The store list fails quietly; the category list goes to the platform's handler.
	shop.fail("user", ShoppingFault{500, R"({"errorCode":"E1"})", 1});
	// Without the reset the old answer would end the next wait at once and the checks would read
	// the first reply.
	stores->reset();
	API::getSelectiveAccountStores(platform.get(),
				       [stores](bool ok, const QList<API::GetSelectiveAccountStore> &list) {
					       *stores = std::pair{ok, list};
				       },
				       &receiver, {});
	ASSERT_TRUE(waitFor([stores] { return stores->has_value(); }));
	EXPECT_FALSE((*stores)->first);
	EXPECT_TRUE((*stores)->second.isEmpty());
	// The calls that succeeded above handed nothing to the platform, so this failure is the first
	// entry. Both kinds of failure reach the handler; what differs is whether isShowApiAlert,
	// given the recorded kind and properties, asks for an alert.
	ASSERT_EQ(platform->handled.size(), 1u);
	EXPECT_FALSE(API::isShowApiAlert(platform->handled[0].kind, platform->handled[0].properties));

	shop.fail("categories", ShoppingFault{500, R"({"errorCode":"E2"})", 1});
	categories->reset();
	API::getCategoryList(platform.get(),
			     [categories](VTOAPITorvuShoppingType kind, const QList<API::LiveCategory> &list) {
				     *categories = std::pair{kind, list};
			     },
			     &receiver, {});
	ASSERT_TRUE(waitFor([categories] { return categories->has_value(); }));
	EXPECT_NE((*categories)->first, VTOSuccess);
	EXPECT_TRUE((*categories)->second.isEmpty());
	// The second entry belongs to the category call, which is why index 1 is read below.
	ASSERT_EQ(platform->handled.size(), 2u);
	EXPECT_TRUE(API::isShowApiAlert(platform->handled[1].kind, platform->handled[1].properties));
}

} // namespace
} // namespace torvushopping_test
