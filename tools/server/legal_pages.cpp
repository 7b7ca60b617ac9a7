/*
 * Builds the two legal pages as complete HTML texts, with no file to load. Each page function
 * passes its title and its own sections to document(), which adds the shared head, style, date
 * line and contact section. The texts are constants, so a page is the same on each call and needs
 * no lock.
 */
#include "legal_pages.h"

namespace pelmora::server {
namespace {

// Placed inside the page, so no second request is needed. The class names must match those used in
// document() and in the page bodies.
constexpr const char* kStyle = R"(
body { margin: 0; padding: 20px 20px 40px; background: #ffffff; color: #333333; font-size: 15px;
       line-height: 1.75; }
.page { max-width: 640px; margin: 0 auto; }
h1 { font-size: 22px; line-height: 1.4; margin: 4px 0 6px; color: #1a1a1a; }
.updated { font-size: 12px; color: #999999; margin: 0 0 20px; }
h2 { font-size: 16px; line-height: 1.5; margin: 22px 0 6px; color: #1a1a1a; }
p { margin: 0 0 10px; }
ol, ul { margin: 0 0 10px; padding-left: 22px; }
li { margin: 0 0 6px; }
.note { background: #f5f5f7; border-radius: 8px; padding: 12px 14px; margin: 0; font-size: 14px;
        color: #555555; }
.contact { color: #666666; font-size: 14px; }
)";

// The title goes in twice, as the window title and as the heading. Neither title nor body is
// escaped, so both must already be valid HTML. A change to the date line or the contact section
// shows on both pages.
std::string document(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           title + "</title><style>" + kStyle + "</style></head><body><div class=\"page\"><h1>" + title +
           "</h1><p class=\"updated\">更新日期：2024年3月1日　生效日期：2024年3月1日</p>" + body +
           "<h2>联系我们</h2><p class=\"contact\">如您对本文件有任何疑问或建议，欢迎与 Pelmora "
           "客服联系，我们将在十五个工作日内回复。</p>"
           "</div></body></html>";
}

} // namespace

// The raw text ends at the first closing parenthesis followed by a straight double quote, so the
// wording must not hold that pair; full-width parentheses and quotes are fine.
std::string userAgreementPage() {
    return document("Zuvio 用户协议", R"(
<div class="note">欢迎使用 Zuvio。请您在注册或使用本应用前仔细阅读本协议，特别是以加粗形式提示的条款。您点击同意或开始使用本应用，即表示您已阅读并同意本协议的全部内容。</div>
<h2>一、服务内容</h2>
<p>Zuvio 是由 Pelmora 提供的虚拟形象应用。您可以通过前置摄像头让 3D 虚拟形象实时跟随您的表情，为形象挑选角色、场景、服饰与妆容，录制带有变声效果的视频，并将常用搭配保存到您的账号。</p>
<h2>二、账号注册与使用</h2>
<ol>
<li>您可以使用手机号码并通过短信验证码或密码登录。您应保证所提供的信息真实、准确。</li>
<li>账号仅限您本人使用，<b>请妥善保管验证码与密码，因您保管不善造成的损失由您自行承担</b>。</li>
<li>如发现账号被他人使用，请立即与我们联系。</li>
</ol>
<h2>三、用户行为规范</h2>
<p>您在使用本应用时应遵守法律法规，不得利用本应用录制、传播含有违法、侵权、淫秽、暴力或侮辱他人内容的视频，不得冒用他人肖像或身份。</p>
<h2>四、内容与知识产权</h2>
<ol>
<li>应用内的角色、场景、服饰等素材的知识产权归 Pelmora 或相关权利人所有，仅供您在本应用内个人、非商业地使用。</li>
<li>您录制的视频归您所有，保存在您的设备上；导出到相册后，由您自行决定如何使用。</li>
</ol>
<h2>五、服务的变更与中止</h2>
<p>我们会不断改进服务，可能调整或下线部分功能与素材。如您违反本协议，我们有权暂停或终止向您提供服务。</p>
<h2>六、免责声明</h2>
<p>表情跟随效果受光线、设备性能等因素影响，我们不保证其在所有情况下准确无误。因不可抗力或网络故障导致的服务中断，我们将尽力恢复，但不承担由此产生的间接损失。</p>
<h2>七、协议的修改</h2>
<p>我们可能适时修改本协议，修改后的协议将在应用内公布。若您在协议修改后继续使用本应用，即视为您接受修改后的协议。</p>
)");
}

// The wording describes what the server does, such as keeping passwords only as digests and
// letting users view and delete presets, so a change there may need one here.
std::string privacyPolicyPage() {
    return document("Zuvio 隐私政策", R"(
<div class="note">Pelmora 深知个人信息对您的重要性。本政策说明 Zuvio 如何收集、使用、存储和保护您的个人信息，以及您享有的权利。</div>
<h2>一、我们收集的信息</h2>
<ul>
<li><b>账号信息</b>：您注册或登录时提供的手机号码、用户名与密码（密码仅以加密摘要形式保存）。</li>
<li><b>设备信息</b>：设备型号、操作系统版本与设备标识，用于保障账号安全与适配应用。</li>
<li><b>搭配方案</b>：您主动保存的形象搭配，存储在您的账号中，以便在不同设备上使用。</li>
</ul>
<h2>二、摄像头与麦克风</h2>
<p>表情跟随需要使用摄像头，录制视频需要使用麦克风。<b>摄像头画面仅在您的设备上实时处理，不会上传到我们的服务器</b>；录制的视频与封面只保存在您的设备上。</p>
<h2>三、信息的使用</h2>
<p>我们仅将收集的信息用于提供登录、保存搭配、下载素材等服务，以及改进应用的稳定性，不会用于与上述目的无关的用途。</p>
<h2>四、信息的共享</h2>
<p>未经您的同意，我们不会向第三方出售、出租或共享您的个人信息，法律法规另有规定的除外。</p>
<h2>五、信息的存储与保护</h2>
<p>您的信息存储在中华人民共和国境内。所有请求均经加密传输，我们采取合理的技术与管理措施防止信息泄露、损毁或丢失。</p>
<h2>六、您的权利</h2>
<ol>
<li>您可以在应用内查看和删除您保存的搭配方案。</li>
<li>您可以随时在“设置”中退出登录，并可联系我们注销账号；注销后我们将删除您的账号信息。</li>
<li>您可以在系统设置中随时关闭摄像头或麦克风权限，相关功能将无法使用。</li>
</ol>
<h2>七、未成年人保护</h2>
<p>若您是未满十四周岁的未成年人，请在监护人的陪同下阅读本政策，并在取得监护人同意后使用本应用。</p>
)");
}

} // namespace pelmora::server
