/*
 * Reads and writes a case's data files by bare name, using dataFile() for the path and the
 * harness's file helpers.
 */
#include "torvushopping-data-fixture.hpp"

#include <harness/test-env.h>

namespace torvushopping_test {

QByteArray TorvuShoppingDataTest::readData(const QString &name)
{
	return vto::test::readFile(dataFile(name));
}

bool TorvuShoppingDataTest::writeData(const QString &name, const QByteArray &bytes)
{
	return vto::test::writeFile(dataFile(name), bytes);
}

} // namespace torvushopping_test
