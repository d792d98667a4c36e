#pragma once
// The host library's front-end callback table: the operations of the C
// front-end API (obs_host_callbacks) and the host's own after them, in a
// fixed order. The main window registers one table for the whole process;
// every host front-end function forwards to it. Each operation has a default
// that answers empty, so a test fake overrides only what it serves.

#include "host-api/frontend-events.h"
#include "host-api/frontend-types.h"
#include "host-api/gpop-connection.h"
#include "host-api/gpop-types.h"
#include "host-api/host-api.h"
#include "host-api/toast.h"

#include <obs-host-api/host-callbacks.h>

#include <util/config-file.h>

#include <QByteArray>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class vto_frontend_callbacks : public obs_host_callbacks {
public:
	~vto_frontend_callbacks() override = 0;

	// ---- Host operations before the event registry ----

	// Plug-ins' handler list: kept in order, duplicates and all (slots 95-98).
	virtual bool vto_add_registered_handler(void *handler) { return false; }
	virtual bool vto_has_registered_handler(void *handler) { return false; }
	virtual int vto_registered_handler_count() { return 0; }
	// Null for an index outside the list.
	virtual void *vto_registered_handler_at(int index) { return nullptr; }
	virtual void del_pannel_cookies(const QString &name) {}
	virtual void vto_set_manual_cookies(const QString &pageGroup) {}
	virtual void vto_empty_operation_a() {}
	// Every value stays a JSON string.
	virtual QJsonObject vto_map_to_json_object(const QMap<QString, QString> &map) { return {}; }
	// A modal login browser; true when it ended accepted, result filled by checker.
	virtual bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
				      const std::map<std::string, std::string> &headers, const QString &panelName,
				      const std::string &script, vto_result_checker checker, QWidget *parent, bool flag)
	{
		return false;
	}
	virtual bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url, vto_result_checker checker,
				      QWidget *parent, bool flag)
	{
		return false;
	}
	virtual bool vto_always_false() { return false; }
	// True when the modal channel-login dialog ended accepted.
	virtual bool vto_channel_login_view(QVariantMap &result, QWidget *parent) { return false; }

	// The signed-in account.
	virtual void vto_velto_change_over_login_view() {}
	virtual void vto_velto_logout(const QString &url) {}
	virtual QString vto_velto_user_thumbnail_path() { return {}; }

	// The global configuration.
	virtual vto_gpop_common vto_get_gpop_optional() { return {}; }
	virtual vto_sns_callback_urls vto_get_sns_callback_urls() { return {}; }
	virtual Connection vto_get_gpop_connection() { return {}; }
	virtual vto_rtmp_destinations vto_get_rtmp_destinations() { return {}; }
	// The country code the back end reported for the user.
	virtual QString vto_get_gcc_data() { return {}; }

	// The signed-in user's record.
	virtual QString vto_get_velto_token() { return {}; }
	virtual QString vto_get_velto_email() { return {}; }
	virtual QString vto_get_velto_profile_thumbnail_url() { return {}; }
	virtual QString vto_get_velto_nickname() { return {}; }
	virtual QString vto_get_velto_usercode() { return {}; }
	// The session cookie, name and value.
	virtual QByteArray vto_get_velto_cookie_value() { return {}; }
	virtual QString vto_get_zorp_service_auth_url() { return {}; }
	// Fetches the cloud-platform access token; blocks until answered.
	virtual bool vto_get_zorp_access_token(const QString &url) { return false; }

	// ---- Host event registry ----
	// Both take effect at the next delivery, never at once. The same pair
	// added twice is called twice; a removal ends every registration of it.
	virtual void vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data) {}
	virtual void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data) {}
	// Calls every callback in the order of registration before it returns.
	virtual void vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters) {}

	// ---- Host operations after the event registry ----

	virtual QString vto_get_theme_dir() { return {}; }
	virtual QString vto_get_color_filter_dir() { return {}; }

	// Toasts over the main frame; from any thread.
	virtual void vto_toast_message(vto_toast_info_type type, const QString &message, const QString &url,
				       const QString &replaceStr, int autoClose)
	{
	}
	virtual void vto_toast_message(vto_toast_info_type type, const QString &message, int autoClose) {}
	virtual void vto_toast_clear() {}

	virtual void vto_set_main_view_side_bar_user_button_icon(const QIcon &icon) {}
	virtual void vto_remove_named_entry(const QString &name) {}

	// The current profile's configuration; libobs' default for a missing entry.
	virtual const char *vto_basic_config_get_string(const char *section, const char *name) { return nullptr; }
	virtual int64_t vto_basic_config_get_int(const char *section, const char *name) { return 0; }
	virtual uint64_t vto_basic_config_get_uint(const char *section, const char *name) { return 0; }
	virtual bool vto_basic_config_get_bool(const char *section, const char *name) { return false; }
	virtual double vto_basic_config_get_double(const char *section, const char *name) { return 0.0; }

	// Update check and contact-us: both block until the back end answered.
	virtual vto_check_update_result_t vto_check_app_update(bool &isForceUpdate, QString &version, QString &fileUrl,
							       QString &updateInfoUrl, VTOErrorHandler::RetData &error)
	{
		return VTO_CHECK_UPDATE_UNKNOWN;
	}
	virtual vto_upload_file_result_t vto_upload_contactus_files(VTO_CONTACTUS_QUESTION_TYPE type,
								    const QString &email, const QString &question,
								    QList<QFileInfo> files)
	{
		return VTO_UPLOAD_FILE_UNKNOWN;
	}
	virtual bool vto_show_update_info_view(bool isForceUpdate, const QString &version, const QString &fileUrl,
					       const QString &updateInfoUrl, bool flag, QWidget *parent)
	{
		return false;
	}
	// Returns at once; callback gets the newest unseen notice later.
	virtual void vto_get_new_notice_Info(std::function<void(const QVariantMap &)> callback) {}
	virtual QString vto_get_windows_version() { return {}; }

	// Output states.
	virtual bool vto_is_living_or_recording() { return false; }
	virtual bool vto_is_output_actived() { return false; }
	virtual bool vto_is_without_third_output_actived() { return false; }

	virtual void vto_add_tools_menu_seperator() {}

	// Requests to the channel store.
	virtual void vto_request_broadcast(bool start) {}
	virtual void vto_request_broadcast_in_info_view(bool start) {}
	virtual void vto_request_rehearsal(bool start) {}
	virtual void vto_request_record(bool start) {}

	// Process-wide helpers the front end owns.
	virtual ITextMotionTemplateHelper *vto_get_text_motion_template_helper_instance() { return nullptr; }
	virtual ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() { return nullptr; }
	// A locale tag such as "ko-KR".
	virtual QString vto_get_current_language() { return {}; }

	virtual int vto_get_actived_chat_channel_count() { return 0; }
	virtual void vto_get_velto_live_seq(int &first, int &second) {}
	virtual bool vto_is_create_souce_in_loading() { return false; }

	// callback runs on the thread that reports the change, for the life of the
	// network monitor.
	virtual void vto_network_state_monitor(std::function<void(bool)> callback) {}
	// The same while context lives: callback runs on context's thread, and
	// the registration goes with context.
	virtual void vto_network_state_monitor_while(QObject *context, std::function<void(bool)> callback) {}
	virtual bool vto_get_network_state() { return false; }
	virtual void vto_empty_operation_b() {}

	// The parent owns the view returned.
	virtual QWidget *vto_create_virtual_background_resource_widget(QWidget *parent,
								       std::function<void(QWidget *)> init, bool mode,
								       const QString &itemId, bool checked,
								       bool enabled)
	{
		return nullptr;
	}
	// Opens the studio's virtual-background picker for a camera.
	virtual void vto_show_virtual_background() {}
	virtual QPixmap vto_load_svg(const QString &path, const QSize &size) { return {}; }
	virtual void vto_set_bgm_visible(bool visible) {}
	// True when it toggled the window.
	virtual bool vto_set_side_bar_window_shown(int buttonId, bool shown) { return false; }
	virtual void vto_mixer_mute_all(bool mute) {}
	virtual bool vto_mixer_is_all_mute() { return false; }
	virtual QList<vto_side_bar_button_info> vto_get_side_bar_buttons() { return {}; }
	virtual qint64 vto_get_toast_message_count() { return 0; }

	virtual QString vto_get_broadcast_state_name() { return {}; }
	virtual QString vto_get_record_state_name() { return {}; }
	virtual int vto_get_record_elapsed_seconds() { return 0; }

	virtual bool vto_hotkeys_enabled() { return false; }
	// Returns the pressed button (a QDialogButtonBox::StandardButton).
	virtual int vto_alert_warning(const char *titleKey, const char *messageKey) { return 0; }
	virtual void vto_singleton_wakeup() {}
	// Seconds since the epoch; 0 while not live.
	virtual qint64 vto_get_live_start_timestamp() { return 0; }

	// The shopping-live service.
	virtual void vto_torvushopping_get_store_login_url(QWidget *parent, std::function<void(const QString &)> ok,
							   std::function<void(const QByteArray &)> fail)
	{
	}
	virtual void vto_torvushopping_get_error_code_message(const QByteArray &body, QString &code, QString &message)
	{
	}

	virtual void vto_get_scene_source_count(int &scenes, int &sources) {}

	// The laboratory.
	virtual void vto_laboratory_click_open_button(const QString &labId, bool checked) {}
	virtual void vto_set_laboratory_status(const QString &labId, bool checked) {}
	virtual void vto_laboratory_detail_page_js_event(const QString &page, const QString &action,
							 const QString &value)
	{
	}
	virtual bool vto_laboratory_use_state(const QString &labId) { return false; }
	virtual QJsonObject vto_empty_json_object() { return {}; }

	// The alert list.
	virtual bool vto_show_alert_messages() { return false; }
	virtual bool vto_alert_message_visible() { return false; }
	virtual int vto_alert_message_count() { return 0; }

	// (share link, channel name) of the active channels.
	virtual QList<QPair<QString, QString>> vto_get_active_channel_share_urls() { return {}; }
	virtual bool vto_is_torvu_channel_going_live() { return false; }
	virtual QString vto_get_remote_control_platform_name(const QString &platformName) { return {}; }
	virtual bool vto_is_rehearsal() { return false; }
	virtual void vto_show_tray_message(const QString &text, int icon) {}
	virtual bool vto_get_chat_session_info(QString &liveSeqText, int &first, int &second, QString &cookie,
					       bool &singleChatChannel)
	{
		return false;
	}
	virtual int vto_get_selected_channel_count() { return 0; }
	virtual QStringList vto_get_scene_collections() { return {}; }

	// Error alerts; the pressed button.
	virtual QDialogButtonBox::StandardButton
	vto_alert_error_message(QWidget *parent, const QString &t1, const QString &t2, const QString &t3,
				const QString &t4, const QMap<QDialogButtonBox::StandardButton, QString> &buttons,
				QDialogButtonBox::StandardButton defaultButton, const std::optional<int> &timeout,
				const QVariantMap &properties)
	{
		return QDialogButtonBox::NoButton;
	}
	virtual QDialogButtonBox::StandardButton
	vto_alert_error_message(QWidget *parent, const QString &t1, const QString &t2, const QString &t3,
				const QString &t4, QDialogButtonBox::StandardButtons buttons,
				QDialogButtonBox::StandardButton defaultButton, const std::optional<int> &timeout,
				const QVariantMap &properties)
	{
		return QDialogButtonBox::NoButton;
	}

	// The front end's own model for a property it draws itself; main thread only.
	virtual vto::IPropertyModel *vto_get_property_model(obs_source_t *source, obs_data_t *settings,
							    obs_properties_t *props, obs_property_t *property)
	{
		return nullptr;
	}
	virtual void vto_empty_operation_c() {}
	virtual config_t *vto_get_cookie_config() { return nullptr; }
	virtual VTOLaunchWizardView *vto_get_launch_wizard_view() { return nullptr; }

	// The camera app.
	virtual void vto_open_cam_deck(QStringList arguments, QWidget *parent) {}
	virtual void vto_show_cam_deck_uninstall(QWidget *parent, QString title, QString content, QString okTip,
						 QString cancelTip)
	{
	}
	virtual bool vto_is_install_cam_deck(QString &program) { return false; }

	// Null for a null or empty id.
	virtual const char *vto_source_get_display_name(const char *id) { return nullptr; }
	virtual QVariantMap vto_get_common_headers(bool withCountryCode) { return {}; }
	virtual QStringList vto_get_chat_platforms(bool cloudPrefix) { return {}; }

	// The cloud-platform account.
	virtual bool vto_is_zorp_service_name(const QString &name) { return false; }
	virtual bool vto_is_zorp(QString &serviceName) { return false; }

	virtual bool vto_install_scene_template(const SceneTemplateItem &item) { return false; }
	virtual QString vto_get_profile_cookie_path(const QString &name) { return {}; }

	// The main window's outputs.
	virtual bool vto_get_output_stream_dealy_active() { return false; }
	virtual bool vto_is_zibbo_checked(bool horizontal) { return false; }
	// A new reference the caller releases; null without dual output.
	virtual obs_output_t *vto_frontend_get_streaming_output_v() { return nullptr; }
};

// Registers the table for the whole process, also as the C front-end API's
// table; both libraries forward to it from then on. Null takes it out of
// service in both; the caller keeps it alive while another thread may still
// be inside it.
void vto_frontend_set_callbacks_internal(vto_frontend_callbacks *callbacks);
// The registered table; null before the main window made it.
vto_frontend_callbacks *vto_frontend_get_callbacks();
