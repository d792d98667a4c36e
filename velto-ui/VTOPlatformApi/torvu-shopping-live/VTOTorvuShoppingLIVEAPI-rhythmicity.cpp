#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"

#include <QJsonArray>
#include <QJsonObject>

bool VTOTorvuShoppingLIVEAPI::isRhythmicityProduct(const QString &wholeCategoryId, const QString &wholeCategoryName)
{
	const QString id = wholeCategoryId.split(QLatin1Char('>')).last();
	const QJsonArray categories = VTOSyncServerManager::instance()->getProductCategoryJsonArray();
	for (const QJsonValue &value : categories) {
		const QJsonObject category = value.toObject();
		if (category.value(QStringLiteral("categoryId")).toString() == id &&
		    category.value(QStringLiteral("categoryName")).toString() == wholeCategoryName)
			return true;
	}
	return false;
}
