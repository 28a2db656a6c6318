// The GL ES 3 entry points the renderer uses, loaded from the platform's context so that the
// same code runs on desktop drivers (through their ES context) and on Mesa's llvmpipe.
#pragma once

// Declares the table of GL function pointers that rendering code calls through instead of linking
// against a GL library. One macro lists each entry point's pointer type and its name without the
// gl prefix, and the struct below expands that list into null pointer members. A loader expands
// the same list again to fill them, so the members and the names looked up cannot drift apart. The
// pointers must be filled before a call goes through them. This define has to stand before the
// include: it makes gl3.h leave out its prototypes and keep its constants and PFN typedefs.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace engine::gl {

// An X-macro: the user passes a macro taking (type, name), and it is applied to every row. The
// name carries no gl prefix, because one expansion makes it a member and another joins "gl" to it
// as a string: the row for Clear becomes a member Clear and a lookup of glClear. To call a further
// GL function, add one row here; declaration and loading follow. A row is also a demand, since
// loading stops with an error at the first function the driver does not supply.
#define BRINEWAKE_GL_FUNCTIONS(X)                                        \
  X(PFNGLGETSTRINGPROC, GetString)                                       \
  X(PFNGLGETERRORPROC, GetError)                                         \
  X(PFNGLVIEWPORTPROC, Viewport)                                         \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                     \
  X(PFNGLCLEARPROC, Clear)                                               \
  X(PFNGLCLEARDEPTHFPROC, ClearDepthf)                                   \
  X(PFNGLENABLEPROC, Enable)                                             \
  X(PFNGLDISABLEPROC, Disable)                                           \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                       \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                       \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                       \
  X(PFNGLCULLFACEPROC, CullFace)                                         \
  X(PFNGLFRONTFACEPROC, FrontFace)                                       \
  X(PFNGLCREATESHADERPROC, CreateShader)                                 \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                 \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                               \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                   \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                         \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                               \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                 \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                   \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                 \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                       \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                 \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                               \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                     \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                     \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                       \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                       \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                       \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                       \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                         \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                         \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                     \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                               \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                     \
  X(PFNGLBUFFERDATAPROC, BufferData)                                     \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                               \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                           \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                     \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                           \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)           \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                   \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                 \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                     \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                   \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                             \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                   \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                     \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                               \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                             \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                               \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                     \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                   \
  X(PFNGLFINISHPROC, Finish)                                             \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                   \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                                 \
  X(PFNGLSTENCILFUNCPROC, StencilFunc)                                   \
  X(PFNGLSTENCILOPPROC, StencilOp)                                       \
  X(PFNGLSTENCILMASKPROC, StencilMask)                                   \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                       \
  X(PFNGLSCISSORPROC, Scissor)                                           \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                           \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                     \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                           \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                 \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)           \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)             \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                         \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                   \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                         \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                   \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// Holds one pointer per row of the list with the signature from gl3.h, so calls are type-checked
// as ordinary functions are. A default-built Api is null in every member. The pointers belong with
// the context they were loaded from: whether they also hold in another one depends on the
// platform.
struct Api {
// Turns one row into one member; for Finish it gives PFNGLFINISHPROC Finish = nullptr. The macro
// is undefined again right after use, so it does not leak into files that include this header.
#define BRINEWAKE_GL_DECLARE(type, name) type name = nullptr;
  // No semicolon follows, as each expansion brings its own.
  BRINEWAKE_GL_FUNCTIONS(BRINEWAKE_GL_DECLARE)
#undef BRINEWAKE_GL_DECLARE
};

}  // namespace engine::gl
