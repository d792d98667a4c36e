#pragma once
// The product add dialog on the shopping platform fixture: 45 products in the
// fake's catalogue, the shipped English texts, a clean data manager, and
// helpers that open the dialog and read its lists.

#include "torvushopping-platform-fixture.hpp"

#include "shipped-texts.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEProductDialogView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

namespace shopping_test {

using ProductDialog = VTOTorvuShoppingLIVEProductDialogView;
using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;

class ProductDialogTest : public ShoppingTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// Account type 1 ("SELECTIVE") or 2.
	void setAccountType(int type);
	// The dialog, shown, its first requests answered.
	ProductDialog *open(int type = 0, const QList<ProductInfo> &products = {}, const QList<ProductInfo> &other = {},
			    bool living = false);
	// The fixture's product n (1-based) as the dialog gets it.
	ProductInfo product(int n) const;
	static QList<qint64> numbers(const QList<VTOTorvuShoppingLIVEProductItemView *> &rows);
	static QList<qint64> range(qint64 first, qint64 last);
	// The requests of a route path since the last clear.
	QList<vto::services::ShoppingSeenRequest> seenPath(const QString &prefix) const;
	// Scrolls the list to its end, so its next-page trigger fires.
	static void scrollToEnd(QWidget *area);
	QString text(const char *key) const { return texts.texts.value(QLatin1String(key)); }
	QStringList alertMessages() const;
	bool idle();

	vto::test::ShippedTexts texts;
	QList<QJsonObject> catalogue;
	std::unique_ptr<ProductDialog> dialog;
};

} // namespace shopping_test
