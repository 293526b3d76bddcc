#pragma once
// One linked GLSL program and its uniform locations by name.

#include <map>
#include <string>
#include <vector>

#include "engine/window/gl.h"

namespace eng::gl {

class Program {
public:
    // Compiles and links; on failure logs one error with `name` and the driver's info log, and
    // Valid() is false.
    Program(std::string name, const char* vertex, const char* fragment);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Valid() const { return id_ != 0; }
    const std::string& Name() const { return name_; }
    void Use() const { glUseProgram(id_); }
    // -1 for a uniform the program does not have (setting it is then a no-op in GL).
    GLint Uniform(const char* name);
    // The program's active uniforms (array elements beyond the first are left out).
    struct Active {
        std::string name;
        GLenum type = 0;
        GLint location = -1;
    };
    const std::vector<Active>& Actives() const { return actives_; }

private:
    std::string name_;
    GLuint id_ = 0;
    std::map<std::string, GLint, std::less<>> uniforms_;
    std::vector<Active> actives_;
};

}  // namespace eng::gl
