#pragma once
// The outside camera app. It does not exist on Linux: every call answers
// "not installed".

#include <QString>
#include <QStringList>

class QWidget;

// False; program is left empty.
bool vto_is_install_cam_deck(QString &program);
// Starts nothing; logs the request once and records its arguments. False.
bool vto_open_cam_deck(const QStringList &arguments, QWidget *parent);
// The arguments of every start asked for, oldest first.
QList<QStringList> vto_cam_deck_open_requests();
void vto_clear_cam_deck_open_requests();
// The install offer: logged, nothing is shown.
void vto_show_cam_deck_uninstall(QWidget *parent, const QString &title, const QString &content,
				 const QString &acceptText, const QString &declineText);
