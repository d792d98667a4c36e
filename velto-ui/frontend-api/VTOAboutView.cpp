#include "VTOAboutView.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/app-version.hpp"

#include <libjournal/journal.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_about_module = "main/about";

} // namespace

VTOAboutView::VTOAboutView(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("VTOAboutView"));
	setWindowTitle(lookup_text("About"));
	setHasMinButton(false);
	setResizeEnabled(false);
	setModal(true);

	QWidget *form = content();
	auto *layout = new QVBoxLayout(form);
	layout->setContentsMargins(40, 30, 40, 30);
	layout->setSpacing(16);

	auto *name = new QLabel(QStringLiteral("VeltoCast"), form);
	name->setObjectName(QStringLiteral("aboutName"));
	name->setAlignment(Qt::AlignCenter);
	layout->addWidget(name);

	m_version = new QLabel(lookup_text("About.Version").arg(QString::fromLatin1(k_app_version)), form);
	m_version->setObjectName(QStringLiteral("aboutVersion"));
	m_version->setAlignment(Qt::AlignCenter);
	layout->addWidget(m_version);

	auto *info = new QLabel(lookup_text("About.Info"), form);
	info->setObjectName(QStringLiteral("aboutInfo"));
	info->setWordWrap(true);
	info->setAlignment(Qt::AlignCenter);
	layout->addWidget(info);

	auto *buttons = new QHBoxLayout();
	buttons->addStretch(1);
	m_checkUpdate = new QPushButton(lookup_text("Basic.MainMenu.Help.CheckForUpdates"), form);
	m_checkUpdate->setObjectName(QStringLiteral("checkUpdateButton"));
	buttons->addWidget(m_checkUpdate);
	m_close = new QPushButton(lookup_text("Close"), form);
	m_close->setObjectName(QStringLiteral("closeButton"));
	buttons->addWidget(m_close);
	buttons->addStretch(1);
	layout->addLayout(buttons);

	connect(m_checkUpdate, &QPushButton::clicked, this, [this] {
		vto_ui_step(false, k_about_module, "About Check Update Button", "Click", __FILE__, __LINE__);
		accept();
	});
	connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
	setFixedSize(480, 300);
}

VTOAboutView::~VTOAboutView() = default;
