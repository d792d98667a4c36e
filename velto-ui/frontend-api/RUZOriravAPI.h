#pragma once
// The studio's front-end callback table: what the studio's plug-ins reach
// through the front-end API, over the main window's events.

#include "frontend-api/OBSFrontendCallbacks.h"

#include <QList>
#include <QMap>
#include <QVariantList>

#include <memory>
#include <vector>

class OBSBasic;
struct SceneTemplateInstallInfo;

// What the contact-us upload sends and answers: the "questionType" of a
// question type, the "serviceType" of the channels' service types, and the
// result of a refusal's "code".
QString vto_contact_question_code(int type);
QString vto_contact_service_code(const QList<int> &serviceTypes);
vto_upload_file_result_t vto_contact_result_of_code(int code);
// The contact-us question an error alert's link fills in.
QString vto_error_contact_text(const QString &message, const QString &sessionId, const QString &report);

// Made for every main window while the studio's library is loaded.
class RUZOriravAPI : public OBSFrontendCallbacks {
public:
	// `main` may be null: the table then answers empty and delivers every event.
	explicit RUZOriravAPI(OBSBasic *main);
	~RUZOriravAPI() override = default;

	// The C front-end API's operations (bodies in RUZOriravAPI-obs.cpp).
	// Called off the window's thread, those that act on widgets and answer
	// nothing are queued to it and return at once; those that read widgets
	// wait for it, for a bounded time, and answer empty when it does not come.
	void *obs_frontend_get_main_window() override;
	void *obs_frontend_get_main_window_handle() override;
	void *obs_frontend_get_system_tray() override;
	std::vector<obs_source_t *> obs_frontend_get_scenes() override;
	obs_source_t *obs_frontend_get_current_scene() override;
	void obs_frontend_set_current_scene(obs_source_t *scene) override;
	std::vector<obs_source_t *> obs_frontend_get_transitions() override;
	obs_source_t *obs_frontend_get_current_transition() override;
	void obs_frontend_set_current_transition(obs_source_t *transition) override;
	int obs_frontend_get_transition_duration() override;
	void obs_frontend_set_transition_duration(int duration) override;
	void obs_frontend_release_tbar() override;
	int obs_frontend_get_tbar_position() override;
	void obs_frontend_set_tbar_position(int position) override;
	QStringList obs_frontend_get_scene_collections() override;
	QString obs_frontend_get_current_scene_collection() override;
	void obs_frontend_set_current_scene_collection(const char *collection) override;
	bool obs_frontend_add_scene_collection(const char *name) override;
	QStringList obs_frontend_get_profiles() override;
	QString obs_frontend_get_current_profile() override;
	QString obs_frontend_get_current_profile_path() override;
	void obs_frontend_set_current_profile(const char *profile) override;
	void obs_frontend_create_profile(const char *name) override;
	void obs_frontend_duplicate_profile(const char *name) override;
	void obs_frontend_delete_profile(const char *profile) override;
	void obs_frontend_streaming_start() override;
	void obs_frontend_streaming_stop() override;
	bool obs_frontend_streaming_active() override;
	void obs_frontend_recording_start() override;
	void obs_frontend_recording_stop() override;
	bool obs_frontend_recording_active() override;
	void obs_frontend_recording_pause(bool pause) override;
	bool obs_frontend_recording_paused() override;
	bool obs_frontend_recording_split_file() override;
	bool obs_frontend_recording_add_chapter(const char *name) override;
	void obs_frontend_replay_buffer_start() override;
	void obs_frontend_replay_buffer_save() override;
	void obs_frontend_replay_buffer_stop() override;
	bool obs_frontend_replay_buffer_active() override;
	void *obs_frontend_add_tools_menu_qaction(const char *name) override;
	void obs_frontend_add_tools_menu_item(const char *name, obs_frontend_cb callback, void *private_data) override;
	void *obs_frontend_add_dock(void *dock) override;
	bool obs_frontend_add_dock_by_id(const char *id, const char *title, void *widget) override;
	void obs_frontend_remove_dock(const char *id) override;
	bool obs_frontend_add_custom_qdock(const char *id, void *dock) override;
	obs_output_t *obs_frontend_get_streaming_output() override;
	obs_output_t *obs_frontend_get_recording_output() override;
	obs_output_t *obs_frontend_get_replay_buffer_output() override;
	config_t *obs_frontend_get_profile_config() override;
	config_t *obs_frontend_get_global_config() override;
	void obs_frontend_open_projector(const char *type, int monitor, const char *geometry,
					 const char *name) override;
	void obs_frontend_save() override;
	void obs_frontend_defer_save_begin() override;
	void obs_frontend_defer_save_end() override;
	void obs_frontend_push_ui_translation(obs_frontend_translate_ui_cb translate) override;
	void obs_frontend_pop_ui_translation() override;
	obs_service_t *obs_frontend_get_streaming_service() override;
	void obs_frontend_set_streaming_service(obs_service_t *service) override;
	void obs_frontend_save_streaming_service() override;
	bool obs_frontend_preview_program_mode_active() override;
	void obs_frontend_set_preview_program_mode(bool enable) override;
	void obs_frontend_preview_program_trigger_transition() override;
	bool obs_frontend_preview_enabled() override;
	void obs_frontend_set_preview_enabled(bool enable) override;
	obs_source_t *obs_frontend_get_current_preview_scene() override;
	void obs_frontend_set_current_preview_scene(obs_source_t *scene) override;
	void obs_frontend_take_screenshot() override;
	void obs_frontend_take_source_screenshot(obs_source_t *source) override;
	obs_output_t *obs_frontend_get_virtualcam_output() override;
	void obs_frontend_start_virtualcam() override;
	void obs_frontend_stop_virtualcam() override;
	bool obs_frontend_virtualcam_active() override;
	void obs_frontend_reset_video() override;
	void obs_frontend_open_source_properties(obs_source_t *source) override;
	void obs_frontend_open_source_filters(obs_source_t *source) override;
	void obs_frontend_open_source_interaction(obs_source_t *source) override;
	void obs_frontend_open_sceneitem_edit_transform(obs_sceneitem_t *item) override;
	QString obs_frontend_get_current_record_output_path() override;
	const char *obs_frontend_get_locale_string(const char *string) override;
	bool obs_frontend_is_theme_dark() override;
	QString obs_frontend_get_last_recording() override;
	QString obs_frontend_get_last_screenshot() override;
	QString obs_frontend_get_last_replay() override;
	void obs_frontend_add_undo_redo_action(const char *name, const undo_redo_cb undo, const undo_redo_cb redo,
					       const char *undo_data, const char *redo_data, bool repeatable) override;

	// ---- Host operations (slots 95 on; bodies in RUZOriravAPI-host.cpp) ----
	// In the table's order. Widget work runs on the main thread: from other
	// threads, operations without an answer are queued there and those with
	// one wait for it, a bounded time, answering empty when it runs out.

	bool vto_add_registered_handler(void *handler) override;
	bool vto_has_registered_handler(void *handler) override;
	int vto_registered_handler_count() override;
	void *vto_registered_handler_at(int index) override;
	void del_pannel_cookies(const QString &name) override;
	void vto_set_manual_cookies(const QString &pageGroup) override;
	void vto_empty_operation_a() override;
	QJsonObject vto_map_to_json_object(const QMap<QString, QString> &map) override;
	bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
			      const std::map<std::string, std::string> &headers, const QString &panelName,
			      const std::string &script, vto_result_checker checker, QWidget *parent,
			      bool flag) override;
	bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url, vto_result_checker checker,
			      QWidget *parent, bool flag) override;
	bool vto_always_false() override;
	bool vto_channel_login_view(QVariantMap &result, QWidget *parent) override;
	void vto_velto_change_over_login_view() override;
	void vto_velto_logout(const QString &url) override;
	QString vto_velto_user_thumbnail_path() override;
	vto_gpop_common vto_get_gpop_optional() override;
	vto_sns_callback_urls vto_get_sns_callback_urls() override;
	Connection vto_get_gpop_connection() override;
	vto_rtmp_destinations vto_get_rtmp_destinations() override;
	QString vto_get_gcc_data() override;
	QString vto_get_velto_token() override;
	QString vto_get_velto_email() override;
	QString vto_get_velto_profile_thumbnail_url() override;
	QString vto_get_velto_nickname() override;
	QString vto_get_velto_usercode() override;
	QByteArray vto_get_velto_cookie_value() override;
	QString vto_get_zorp_service_auth_url() override;
	bool vto_get_zorp_access_token(const QString &url) override;

	QString vto_get_theme_dir() override;
	QString vto_get_color_filter_dir() override;
	void vto_toast_message(vto_toast_info_type type, const QString &message, const QString &url,
			       const QString &replaceStr, int autoClose) override;
	void vto_toast_message(vto_toast_info_type type, const QString &message, int autoClose) override;
	void vto_toast_clear() override;
	void vto_set_main_view_side_bar_user_button_icon(const QIcon &icon) override;
	void vto_remove_named_entry(const QString &name) override;
	const char *vto_basic_config_get_string(const char *section, const char *name) override;
	int64_t vto_basic_config_get_int(const char *section, const char *name) override;
	uint64_t vto_basic_config_get_uint(const char *section, const char *name) override;
	bool vto_basic_config_get_bool(const char *section, const char *name) override;
	double vto_basic_config_get_double(const char *section, const char *name) override;
	vto_check_update_result_t vto_check_app_update(bool &isForceUpdate, QString &version, QString &fileUrl,
						       QString &updateInfoUrl,
						       VTOErrorHandler::RetData &error) override;
	vto_upload_file_result_t vto_upload_contactus_files(VTO_CONTACTUS_QUESTION_TYPE type, const QString &email,
							    const QString &question, QList<QFileInfo> files) override;
	bool vto_show_update_info_view(bool isForceUpdate, const QString &version, const QString &fileUrl,
				       const QString &updateInfoUrl, bool flag, QWidget *parent) override;
	void vto_get_new_notice_Info(std::function<void(const QVariantMap &)> callback) override;
	QString vto_get_windows_version() override;
	void vto_add_tools_menu_seperator() override;
	ITextMotionTemplateHelper *vto_get_text_motion_template_helper_instance() override;
	ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() override;
	QString vto_get_current_language() override;
	void vto_network_state_monitor(std::function<void(bool)> callback) override;
	void vto_network_state_monitor_while(QObject *context, std::function<void(bool)> callback) override;
	bool vto_get_network_state() override;
	void vto_empty_operation_b() override;
	QWidget *vto_create_virtual_background_resource_widget(QWidget *parent, std::function<void(QWidget *)> init,
							       bool mode, const QString &itemId, bool checked,
							       bool enabled) override;
	void vto_show_virtual_background() override;
	QPixmap vto_load_svg(const QString &path, const QSize &size) override;
	void vto_set_bgm_visible(bool visible) override;
	bool vto_set_side_bar_window_shown(int buttonId, bool shown) override;
	void vto_mixer_mute_all(bool mute) override;
	bool vto_mixer_is_all_mute() override;
	QList<vto_side_bar_button_info> vto_get_side_bar_buttons() override;
	qint64 vto_get_toast_message_count() override;
	bool vto_hotkeys_enabled() override;
	int vto_alert_warning(const char *titleKey, const char *messageKey) override;
	void vto_singleton_wakeup() override;
	void vto_torvushopping_get_store_login_url(QWidget *parent, std::function<void(const QString &)> ok,
						   std::function<void(const QByteArray &)> fail) override;
	void vto_torvushopping_get_error_code_message(const QByteArray &body, QString &code, QString &message) override;
	void vto_get_scene_source_count(int &scenes, int &sources) override;
	void vto_laboratory_click_open_button(const QString &labId, bool checked) override;
	void vto_set_laboratory_status(const QString &labId, bool checked) override;
	void vto_laboratory_detail_page_js_event(const QString &page, const QString &action,
						 const QString &value) override;
	bool vto_laboratory_use_state(const QString &labId) override;
	QJsonObject vto_empty_json_object() override;
	bool vto_show_alert_messages() override;
	bool vto_alert_message_visible() override;
	int vto_alert_message_count() override;
	QString vto_get_remote_control_platform_name(const QString &platformName) override;
	void vto_show_tray_message(const QString &text, int icon) override;
	QStringList vto_get_scene_collections() override;
	QDialogButtonBox::StandardButton
	vto_alert_error_message(QWidget *parent, const QString &t1, const QString &t2, const QString &t3,
				const QString &t4, const QMap<QDialogButtonBox::StandardButton, QString> &buttons,
				QDialogButtonBox::StandardButton defaultButton, const std::optional<int> &timeout,
				const QVariantMap &properties) override;
	QDialogButtonBox::StandardButton vto_alert_error_message(QWidget *parent, const QString &t1, const QString &t2,
								 const QString &t3, const QString &t4,
								 QDialogButtonBox::StandardButtons buttons,
								 QDialogButtonBox::StandardButton defaultButton,
								 const std::optional<int> &timeout,
								 const QVariantMap &properties) override;
	vto::IPropertyModel *vto_get_property_model(obs_source_t *source, obs_data_t *settings, obs_properties_t *props,
						    obs_property_t *property) override;
	void vto_empty_operation_c() override;
	config_t *vto_get_cookie_config() override;
	VTOLaunchWizardView *vto_get_launch_wizard_view() override;
	void vto_open_cam_deck(QStringList arguments, QWidget *parent) override;
	void vto_show_cam_deck_uninstall(QWidget *parent, QString title, QString content, QString okTip,
					 QString cancelTip) override;
	bool vto_is_install_cam_deck(QString &program) override;
	const char *vto_source_get_display_name(const char *id) override;
	QVariantMap vto_get_common_headers(bool withCountryCode) override;
	QStringList vto_get_chat_platforms(bool cloudPrefix) override;
	bool vto_is_zorp_service_name(const QString &name) override;
	bool vto_is_zorp(QString &serviceName) override;
	bool vto_install_scene_template(const SceneTemplateItem &item) override;
	// What the scene-template install hands the installer for a catalogue item.
	static SceneTemplateInstallInfo sceneTemplateInstallInfo(const SceneTemplateItem &item);
	QString vto_get_profile_cookie_path(const QString &name) override;

private:
	// Plug-ins' opaque handlers, duplicates kept; main thread only.
	QList<void *> registeredHandlers;
	// Nothing fills it; removing from it is all the host asks.
	QMap<QString, std::shared_ptr<void>> namedEntries;

public:
	// ---- Live, output and channel queries (bodies in RUZOriravAPI-queries.cpp) ----
	// Those that read the platform core, the main window or its outputs do so
	// on the main thread; a caller elsewhere waits a bounded time and gets the
	// empty answer when the main thread does not come to it.

	// The platform core's live status, or its recording flag.
	bool vto_is_living_or_recording() override;
	// Also outputs a plug-in made; false without a main window.
	bool vto_is_output_actived() override;
	// Only the store's live and recording and the virtual camera.
	bool vto_is_without_third_output_actived() override;
	// The channel store's signals; a stop is for both outputs.
	void vto_request_broadcast(bool start) override;
	void vto_request_broadcast_in_info_view(bool start) override;
	void vto_request_rehearsal(bool start) override;
	void vto_request_record(bool start) override;
	int vto_get_actived_chat_channel_count() override;
	// The back end's live numbers: horizontal, vertical.
	void vto_get_velto_live_seq(int &first, int &second) override;
	// Until the start-up loaded the first collection.
	bool vto_is_create_souce_in_loading() override;
	// Empty for a state without a name.
	QString vto_get_broadcast_state_name() override;
	QString vto_get_record_state_name() override;
	int vto_get_record_elapsed_seconds() override;
	qint64 vto_get_live_start_timestamp() override;
	// In display order.
	QList<QPair<QString, QString>> vto_get_active_channel_share_urls() override;
	bool vto_is_torvu_channel_going_live() override;
	bool vto_is_rehearsal() override;
	// False, with nothing filled, without a chat channel or a session cookie.
	bool vto_get_chat_session_info(QString &liveSeqText, int &first, int &second, QString &cookie,
				       bool &singleChatChannel) override;
	int vto_get_selected_channel_count() override;
	// False while the handlers the canvases need are missing.
	bool vto_get_output_stream_dealy_active() override;
	// A streaming-service channel live on that output.
	bool vto_is_zibbo_checked(bool horizontal) override;
	obs_output_t *vto_frontend_get_streaming_output_v() override;
};
