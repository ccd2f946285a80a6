// The response schema of a generated mod, in the gateway's dialect (upper-case type names).

export const modResponseSchema = {
  type: 'OBJECT',
  properties: {
    name: { type: 'STRING', description: 'The name of the mod.' },
    modid: { type: 'STRING', description: 'The mod ID in snake_case lowercase.' },
    description: { type: 'STRING', description: 'A short description of what the mod does.' },
    files: {
      type: 'ARRAY',
      description: 'Only the files that are actually needed for this mod.',
      items: {
        type: 'OBJECT',
        properties: {
          path: { type: 'STRING', description: 'Relative file path.' },
          content: {
            type: 'STRING',
            description:
              'Full file content. If a binary asset cannot be generated, use a textual placeholder file instead of pretending it is a real PNG.',
          },
        },
        required: ['path', 'content'],
      },
    },
  },
  required: ['name', 'modid', 'description', 'files'],
} as const;

/** The schema as it travels: compact JSON text inside the request body. */
export const modResponseSchemaText = JSON.stringify(modResponseSchema);
