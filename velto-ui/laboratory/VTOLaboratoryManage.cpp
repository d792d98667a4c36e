#include "VTOLaboratoryManage.h"

#include "log/log-wrappers.hpp"

#include <QDir>

namespace {

constexpr const char *k_module = "LaboratoryModule";

} // namespace

VTOLaboratoryManage *VTOLaboratoryManage::instance()
{
	static VTOLaboratoryManage manager;
	return &manager;
}

void VTOLaboratoryManage::logStatus(const QString &message)
{
	const QByteArray text = message.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "laboratory status: %s", text.constData());
}

bool VTOLaboratoryManage::isModuleAllowed(const QString &modulePath)
{
	if (!is_laboratory_module_path(modulePath))
		return true;
	logStatus(QStringLiteral("laboratory module not verified, not loaded: ") + modulePath);
	return false;
}

bool VTOLaboratoryManage::getLabUseState(const QString &) const
{
	return false;
}

bool is_laboratory_module_path(const QString &modulePath)
{
	const QStringList parts = QDir::fromNativeSeparators(modulePath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
	return parts.contains(QStringLiteral("lab-plugins"));
}
