/*
 * Holds the application version in atomics that start at 0, and compares versions in two ways.
 * vto_check_version evaluates a limit expression against a version passed in, not the stored one,
 * while vto_compare_dotted_versions orders two plain strings.
 */
#include "host-api/version-check.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_major{0}, g_minor{0}, g_patch{0};

} // namespace

void vto_set_velto_version(const QVersionNumber &version)
{
	g_major = version.majorVersion();
	g_minor = version.minorVersion();
	g_patch = version.microVersion();
}

int vto_get_velto_version_major()
{
	return g_major;
}

int vto_get_velto_version_minor()
{
	return g_minor;
}

int vto_get_velto_version_patch()
{
	return g_patch;
}

std::optional<bool> vto_check_version(const QByteArray &limit, const QVersionNumber &version)
{
	static const QRegularExpression term(
		QStringLiteral("^\\s*(>=|<=|==|=|>|<)\\s*(win|mac)?\\s*(\\d+(?:\\.\\d+)*)\\s*$"),
		QRegularExpression::CaseInsensitiveOption);
	const QStringList terms = QString::fromUtf8(limit).split(QStringLiteral("||"));
	bool any = false;
	// Terms are alternatives: for 4.4.0, ">=5||win=4.4" fails the first, meets the second and
	// gives true. The loop goes on after a hit, so a malformed later term still yields nullopt, as
	// does an empty limit.
	for (const QString &text : terms) {
		const QRegularExpressionMatch match = term.match(text);
		if (!match.hasMatch())
			return std::nullopt;
		const QString platform = match.captured(2).toLower();
		// Skipped terms count as not met, so a limit with only mac terms gives false, not nullopt.
		if (platform == QLatin1String("mac"))
			continue;
		// 4.4 and 4.4.0 are the same version.
		const int order = QVersionNumber::compare(version.normalized(),
							  QVersionNumber::fromString(match.captured(3)).normalized());
		const QString op = match.captured(1);
		const bool holds = op == QLatin1String(">=")   ? order >= 0
				   : op == QLatin1String("<=") ? order <= 0
				   : op == QLatin1String(">")  ? order > 0
				   : op == QLatin1String("<")  ? order < 0
							       : order == 0;
		any = any || holds;
	}
	return any;
}

int vto_compare_dotted_versions(const QString &a, const QString &b)
{
	const QStringList left = a.split(QLatin1Char('.'));
	const QStringList right = b.split(QLatin1Char('.'));
	// Only the parts both have are compared: "4.10" is above "4.9", but "4.4" equals "4.4.1".
	const qsizetype count = std::min(left.size(), right.size());
	for (qsizetype i = 0; i < count; ++i) {
		// A part that is not a number reads as 0.
		const qulonglong x = left[i].toULongLong();
		const qulonglong y = right[i].toULongLong();
		if (x > y)
			return 1;
		if (x < y)
			return -1;
	}
	return 0;
}
