// The ThreadSanitizer suppressions of scripts/tsan-tests against the names
// of the product's functions: a queued hand-off is suppressed by the frame
// that posts it, never by one that runs on the receiving thread (the queued
// functor's own frames, whose names carry the poster's), and a posting frame
// named whole still names a function.

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <map>
#include <set>

using namespace std::chrono_literals;

namespace {

// ThreadSanitizer's reading of a pattern: "^" and "$" anchor it, "*" stands
// for any text, and an unanchored pattern may match anywhere in the name.
QRegularExpression tsanPattern(QString pattern)
{
	const bool start = pattern.startsWith('^');
	const bool end = pattern.endsWith('$');
	if (start)
		pattern.remove(0, 1);
	if (end)
		pattern.chop(1);
	QStringList parts = pattern.split('*');
	for (QString &part : parts)
		part = QRegularExpression::escape(part);
	return QRegularExpression((start ? "^" : "") + parts.join(".*") + (end ? "$" : ""));
}

// Every function name of the product's libraries, as the stacks show them.
std::set<QString> productFunctions()
{
	std::set<QString> names;
	const QString folder = vto::test::runDir() + "/bin/64bit";
	for (const QString &library : QDir(folder).entryList({"*.so"}, QDir::Files)) {
		const auto listed = vto::test::runProcess("nm", {"-C", folder + "/" + library}, 60s);
		EXPECT_TRUE(listed.started && !listed.timedOut && listed.exitCode == 0) << library.toStdString();
		for (const QByteArray &line : listed.out.split('\n')) {
			// "<address> <kind> <name>": code only.
			const QList<QByteArray> fields = line.split(' ');
			if (fields.size() < 3 || (fields[1] != "t" && fields[1] != "T" && fields[1] != "W"))
				continue;
			names.insert(QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2)));
		}
	}
	return names;
}

bool runsOnTheReceivingThread(const QString &name)
{
	return name.contains("QFunctorSlotObject<") || name.contains("QCallableObject<") || name.contains("{lambda(");
}

TEST(HarnessTsanSuppressions, HandOffsAreSuppressedByTheirPostingFramesAlone)
{
	const QByteArray text = vto::test::readFile(vto::test::sourcePath("scripts/tsan-output-tests.supp"));
	ASSERT_FALSE(text.isEmpty());
	const std::set<QString> functions = productFunctions();
	ASSERT_GT(functions.size(), 10000u);

	int races = 0;
	for (const QByteArray &line : text.split('\n')) {
		if (!line.startsWith("race:"))
			continue;
		++races;
		const QString pattern = QString::fromUtf8(line.mid(5));
		SCOPED_TRACE(pattern.toStdString());
		const QRegularExpression expression = tsanPattern(pattern);
		ASSERT_TRUE(expression.isValid());
		int matched = 0;
		for (const QString &name : functions) {
			if (!expression.match(name).hasMatch())
				continue;
			++matched;
			EXPECT_FALSE(runsOnTheReceivingThread(name))
				<< "it hides every race of the handling too: " << name.toStdString();
		}
		// Named whole, it is one of ours: gone, it suppresses nothing.
		if (pattern.startsWith('^') && pattern.endsWith('$')) {
			EXPECT_GT(matched, 0) << "names no function of the product";
		}
	}
	EXPECT_GT(races, 0);
}

} // namespace
