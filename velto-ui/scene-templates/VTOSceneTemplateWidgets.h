#pragma once
// The small widgets of the template browser: the install button with its
// spinner, the install strip of a tile, the picture label with its badge,
// name pill and frame, the picture view, and the detail page's back button.

#include "SceneTemplateItem.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

class QHBoxLayout;
class VTOLoadingView;

class VTOSceneInstallButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOSceneInstallButton(QWidget *parent = nullptr);
	~VTOSceneInstallButton() override;

	void startInstall();
	void finishInstall();
	bool isLoading() const { return m_isLoading; }
	QLabel *label() const { return m_label; }
	VTOLoadingView *spinner() const { return m_spinner; }

private:
	void startLoading();
	void stopLoading();

	QWidget *m_holder = nullptr;
	QLabel *m_label = nullptr;
	bool m_isLoading = false;
	VTOLoadingView *m_spinner = nullptr;
};

// Installs a template through the front end: the install runs to its end
// before the call returns.
bool vto_scene_template_install(const SceneTemplateItem &item);
// An install click: the template installed with button's spinner, unless the
// last install ended less than a second ago (a click queued while it ran).
void vto_scene_template_install_clicked(VTOSceneInstallButton *button, const SceneTemplateItem &item,
					qint64 &lastInstallTime);

class VTOSceneTemplateMainSceneInstallView : public QWidget {
	Q_OBJECT

public:
	explicit VTOSceneTemplateMainSceneInstallView(QWidget *parent = nullptr);

	void updateUI(const SceneTemplateItem &item) { m_item = item; }
	VTOSceneInstallButton *installButton() const { return m_installButton; }
	QPushButton *detailButton() const { return m_detailButton; }

public slots:
	void on_installButton_clicked();
	void on_detailButton_clicked();

private:
	VTOSceneInstallButton *m_installButton = nullptr;
	QPushButton *m_detailButton = nullptr;
	SceneTemplateItem m_item;
	qint64 m_lastInstallTime = 0;
};

class VTOSceneTemplateBorderLabel : public QLabel {
	Q_OBJECT

public:
	explicit VTOSceneTemplateBorderLabel(QWidget *parent = nullptr);

	void setSelected(bool selected);
	void setSceneName(const QString &name);
	void setAIBadge(const QPixmap &badge, bool large);
	QLabel *badgeLabel() const { return m_badge; }
	QLabel *nameLabel() const { return m_name; }

private:
	QHBoxLayout *m_layout = nullptr;
	QLabel *m_badge = nullptr;
	QLabel *m_name = nullptr;
};

class VTOSceneTemplateReturnButton : public QFrame {
	Q_OBJECT

public:
	explicit VTOSceneTemplateReturnButton(QWidget *parent = nullptr);

signals:
	void clicked();

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	void setStatus(const char *status);
};

// One picture, kept unscaled and fitted to its label on every resize.
class VTOSceneTemplateImageView : public QWidget {
	Q_OBJECT

public:
	explicit VTOSceneTemplateImageView(QWidget *parent = nullptr);

	void setImagePath(const QString &path);
	QString imagePath() const { return m_imagePath; }
	void updatePixmap();
	void setSelected(bool selected) { m_label->setSelected(selected); }
	void setSceneName(const QString &name) { m_label->setSceneName(name); }
	void setAIBadge(const QPixmap &badge, bool large) { m_label->setAIBadge(badge, large); }
	VTOSceneTemplateBorderLabel *imageLabel() const { return m_label; }

signals:
	void clicked(VTOSceneTemplateImageView *imageView);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	VTOSceneTemplateBorderLabel *m_label = nullptr;
	QString m_imagePath;
	QPixmap m_pixmap;
};
