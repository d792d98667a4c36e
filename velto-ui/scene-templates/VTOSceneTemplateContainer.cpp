/*
 * Holds the list page and the detail page in one layout and switches between them by hiding one
 * and showing the other. It registers itself with VTOSceneTemplateMediaManage, and its show and
 * hide events keep the side-bar button in step with the window. It also loads the two AI badge
 * pixmaps on first use and keeps them for the pages to share.
 */
#include "VTOSceneTemplateContainer.h"

#include "SceneTemplateItem.h"
#include "VTOSceneTemplateDetailScene.h"
#include "VTOSceneTemplateMainScene.h"
#include "VTOSceneTemplateMediaManage.h"
#include "locale.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"

#include <host-api/source-names.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOStyle.h>

#include <QVBoxLayout>

namespace {
// The show and hide events must pass the same id, or the button would stay in its open state.
constexpr int k_scene_template_sidebar_id = 14;
} // namespace

VTOSceneTemplateContainer::VTOSceneTemplateContainer(DialogInfo info, QWidget *parent)
	: VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("sceneTemplateView"));
	QWidget *form = content();
	form->setObjectName(QStringLiteral("VTOSceneTemplateContainer"));
	auto *layout = new QVBoxLayout(form);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	m_mainScene = new VTOSceneTemplateMainScene(form);
	m_mainScene->setObjectName(QStringLiteral("leftPage"));
	layout->addWidget(m_mainScene);
	m_detailScene = new VTOSceneTemplateDetailScene(form);
	m_detailScene->setObjectName(QStringLiteral("rightPage"));
	layout->addWidget(m_detailScene);
	// Both pages sit in the same layout, so one has to be hidden or they would share the height.
	m_detailScene->hide();
	vto_add_css(this, {QStringLiteral("VTOSceneTemplateContainer")});
	setWindowTitle(lookup_text("SceneTemplate.Title"));
	setMinimumSize(902, 602);
	setMaximumSize(1147, 764);
	resize(1145, 762);
	// Comes last, so that both pages exist by the time the manager knows the window.
	VTOSceneTemplateMediaManage::instance().setSceneTemplateContainer(this);
}

void VTOSceneTemplateContainer::showDetailScene(const SceneTemplateItem &item)
{
	// The old page is hidden before the new one is shown, so the layout does not have to fit both
	// at once.
	m_mainScene->hide();
	m_detailScene->show();
	m_detailScene->updateUI(item);
}

void VTOSceneTemplateContainer::showMainScene()
{
	m_detailScene->hide();
	m_mainScene->show();
}

const QPixmap &VTOSceneTemplateContainer::getAIBadgeIcon()
{
	// Loaded on the first call only. The reference points to a member and is valid as long as this
	// window lives.
	if (m_aiBadge.isNull())
		m_aiBadge = vto_load_pixmap(QStringLiteral("://resource/images/scene-template/ic_scene_badge_ai.svg"),
					    QSize(108, 108));
	return m_aiBadge;
}

// The language is read on the first successful load and the pixmap kept, so later calls return the
// same badge whatever the language is by then.
const QPixmap &VTOSceneTemplateContainer::getLocalizedAIBadge()
{
	if (!m_localizedAiBadge.isNull())
		return m_localizedAiBadge;
	static const struct {
		const char *code;
		const char *path;
		int width;
	} badges[] = {
		{"ko", "://resource/images/scene-template/ic_scene_badge_ai_ko.svg", 416},
		{"id", "://resource/images/scene-template/ic_scene_badge_ai_id.svg", 700},
		{"vi", "://resource/images/scene-template/ic_scene_badge_ai_vi.svg", 520},
		{"pt", "://resource/images/scene-template/ic_scene_badge_ai_pt.svg", 608},
		{"es", "://resource/images/scene-template/ic_scene_badge_ai_es.svg", 660},
		{"ja", "://resource/images/scene-template/ic_scene_badge_ai_ja.svg", 396},
	};
	const QString language = vto_get_current_language_short_str();
	// English is the fallback for a language without a row in the table. The height is 128 for
	// each badge while the width varies: "ja" gives 396 x 128, and "fr" finds no row and gives 572
	// x 128.
	QString path = QStringLiteral("://resource/images/scene-template/ic_scene_badge_ai_en.svg");
	int width = 572;
	for (const auto &badge : badges) {
		if (language == QLatin1String(badge.code)) {
			path = QString::fromLatin1(badge.path);
			width = badge.width;
			break;
		}
	}
	m_localizedAiBadge = vto_load_pixmap(path, QSize(width, 128));
	return m_localizedAiBadge;
}

void VTOSceneTemplateContainer::showEvent(QShowEvent *event)
{
	VTOSideBarDialogView::showEvent(event);
	// The main view can be null, in which case only the button update is skipped.
	if (VTOMainView *main = VTOApp::getMainView())
		main->updateSideBarButtonShowMode(k_scene_template_sidebar_id, true);
	showMainScene();
	CategorySceneTemplate::instance().download();
}

void VTOSceneTemplateContainer::hideEvent(QHideEvent *event)
{
	VTOSideBarDialogView::hideEvent(event);
	if (VTOMainView *main = VTOApp::getMainView())
		main->updateSideBarButtonShowMode(k_scene_template_sidebar_id, false);
}
