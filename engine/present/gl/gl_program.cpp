/*
 * Compiles a vertex and a fragment shader, links them, and records the uniforms the driver kept.
 * Failure at either stage is logged and leaves the program id at 0, which is what Valid() tests.
 * Uniform then looks locations up by name and remembers them.
 */
#include "engine/present/gl/gl_program.h"

#include <vector>

#include "engine/log/log.h"

namespace eng::gl {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte, so an empty log still gives a valid, empty string.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

// Returns 0 on failure, with the driver's log in `error` and the shader already deleted.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Program::Program(std::string name, const char* vertex, const char* fragment)
    : name_(std::move(name)) {
    std::string error;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    // Skipped when the vertex shader failed, so `error` keeps that first message.
    GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (vs == 0 || fs == 0) {
        if (vs != 0)
            glDeleteShader(vs);
        LogError("display program " + name_ + " does not compile: " + error);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        LogError("display program " + name_ + " does not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return;
    }
    id_ = program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char text[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(text), nullptr, &size, &type,
                           text);
        std::string uniform(text);
        // GL reports an array as "name[0]"; cutting at the bracket leaves the plain name that
        // callers use.
        if (const auto bracket = uniform.find('['); bracket != std::string::npos)
            uniform.resize(bracket);
        const GLint location = glGetUniformLocation(program, uniform.c_str());
        // Uniforms inside blocks have no location and are left out.
        if (location >= 0)
            actives_.push_back({std::move(uniform), type, location});
    }
}

Program::~Program() {
    if (id_ != 0)
        glDeleteProgram(id_);
}

GLint Program::Uniform(const char* name) {
    if (id_ == 0)
        return -1;
    if (auto it = uniforms_.find(name); it != uniforms_.end())
        return it->second;
    const GLint location = glGetUniformLocation(id_, name);
    // A missing uniform is cached too, as -1, so it is not looked up again on each draw.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace eng::gl
