#include "app/HelpText.h"

#include <iterator>
#include <string>

namespace vantorel {
namespace {

// Kept as UTF-8 in the source; the console streams convert it (app/ConsoleStreams.h).
const char* const helpTable[] = {
    "----Kestrova Vantorel help----",
    "-f {filepath} 完整文件路径",
    "-t {token} 服务集成方的用户token，可以通过调用用户中心的API获得，缺省可以为空",
    "-k {appkey},  申请集成云渲染服务的产品appKey，缺省可以为空",
    "-s {appsercet} ,  申请集成云渲染服务的产品appSercet，缺省可以为空",
    // One line split in two literals; the parentheses say the concatenation is meant.
    ("-m [api|oss], "
     "api表示采用plintex上传接口,oss表示采用直传到云空间对象存储中，缺省采用oss方式，大文件采用oss直传"),
    "-n {max try number}，当网络异常时，最大重试次数，缺省值10",
    "-threadnum  设置渲染线程数，缺省值8",
    "-priority  设置渲染任务优先级，缺省值1",
    "-config 设置key/value格式的配置，缺省可以为空",
    "-address 指定云服务的入口地址，缺省可以为空",
    "-h 帮助文档",
    // Added after the classic lines, which callers may match as they stand.
    "-config @{file} 从文件读取配置（文件须只有本用户可读写），或用环境变量VANTOREL_CONFIG，密码不出现在进程列表中",
    "-events {file|-} 运行事件写入文件，每行一个JSON对象，-表示标准输出",
    "-limit-rate {rate} 限制上传速度，单位为字节/秒，可加K、M、G，如2M",
    "-no-check 上传前不检查压缩包",
};

}  // namespace

void printHelp(std::ostream& out) {
    for (const char* line : helpTable) out << line << '\n';
    out.flush();
}

std::vector<std::string> helpLines() { return {std::begin(helpTable), std::end(helpTable)}; }

}  // namespace vantorel
