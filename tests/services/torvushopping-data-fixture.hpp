#pragma once
// The shopping-live data manager in the case's own data home, against the
// fake service for its image downloads.

#include "torvushopping-api-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace torvushopping_test {

class TorvuShoppingDataTest : public TorvuShoppingApiTest {
protected:
	void TearDown() override
	{
		manager.reset();
		TorvuShoppingApiTest::TearDown();
	}

	// A manager that reads the files as they are now.
	VTOTorvuShoppingLIVEDataManager *open()
	{
		manager.reset();
		manager = VTOTorvuShoppingLIVEDataManager::createForTesting();
		return manager.get();
	}
	static QString dataFile(const QString &name) { return torvuShoppingDataPath(name); }
	static QByteArray readData(const QString &name);
	static bool writeData(const QString &name, const QByteArray &bytes);

	std::unique_ptr<VTOTorvuShoppingLIVEDataManager> manager;
};

} // namespace torvushopping_test
